#pragma once
#include "GdiplusOwners.h"

namespace testsupport {

// Tests and tools without a program's application object hold the
// framework's session themselves.
using GdiplusSession = ::GdiplusSession;

}  // namespace testsupport
