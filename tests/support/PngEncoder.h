#pragma once
// GDI+ names its encoders by MIME type; pictures are saved through the PNG one.
#include <windows.h>

namespace testsupport {

// The PNG encoder's class id; false when GDI+ (started by the caller) has none.
[[nodiscard]] bool FindPngEncoder(CLSID* clsid);

}  // namespace testsupport
