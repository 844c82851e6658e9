// A shared library for the lazy-library test: functions whose arguments fill every argument register and spill
// onto the stack, and a variadic one (the caller passes the count of vector registers in al).
#include <stdarg.h>

double lazy_fixture_mix(int a, int b, int c, int d, int e, int f, int g, int h, double x0, double x1, double x2,
                        double x3, double x4, double x5, double x6, double x7, double x8) {
  return a + 2.0 * b + 3.0 * c + 4.0 * d + 5.0 * e + 6.0 * f + 7.0 * g + 8.0 * h + 0.5 * x0 + 0.25 * x1 +
         0.125 * x2 + x3 * 10 + x4 * 100 + x5 * 1000 + x6 * 10000 + x7 * 100000 + x8 * 1000000;
}

double lazy_fixture_sum(int count, ...) {
  va_list args;
  va_start(args, count);
  double total = 0;
  for (int i = 0; i < count; ++i) total += va_arg(args, double);
  va_end(args);
  return total;
}
