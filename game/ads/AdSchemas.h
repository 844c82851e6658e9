#pragma once
/// Registers the ad layer's scene components (AdDisplayer, the house-ads view, the probe).
void RegisterAdSchemas();
