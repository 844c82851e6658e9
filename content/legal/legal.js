// Shows the names the game put in the address (company, app_name), decoded, in the page's header.
(function () {
  var params = new URLSearchParams(window.location.search);
  var fill = function (id, key) {
    var el = document.getElementById(id);
    var value = params.get(key);
    if (el && value) el.textContent = value;
  };
  fill("company", "company");
  fill("app", "app_name");
})();
