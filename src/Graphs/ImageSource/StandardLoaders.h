#pragma once
// Builds the program's loader list in its fixed order (plug-ins, ICO/CUR, JPEG, PNG, HIPS,
// BMP, PCX) and registers the framework's picture formats. Call once at start-up, before
// any picture is loaded; later calls do nothing.

namespace pixolet {

void RegisterStandardLoaders();

}  // namespace pixolet
