/*
 * Finds the class id GDI+ uses for PNG by listing its installed encoders and taking the one whose
 * MIME type is image/png.
 */
#include "PngEncoder.h"

#include "GdiplusOwners.h"  // GDI+ with the min and max it needs

#include <cwchar>
#include <vector>

namespace testsupport {

bool FindPngEncoder(CLSID* clsid) {
  UINT count = 0;
  UINT bytes = 0;
  if (Gdiplus::GetImageEncodersSize(&count, &bytes) != Gdiplus::Ok || bytes == 0) return false;
  // The buffer is sized in bytes because the codec entries point at strings stored in the same
  // buffer.
  std::vector<BYTE> buffer(bytes);
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
  if (Gdiplus::GetImageEncoders(count, bytes, codecs) != Gdiplus::Ok) return false;
  for (UINT i = 0; i < count; ++i) {
    if (std::wcscmp(codecs[i].MimeType, L"image/png") == 0) {
      *clsid = codecs[i].Clsid;
      return true;
    }
  }
  return false;
}

}  // namespace testsupport
