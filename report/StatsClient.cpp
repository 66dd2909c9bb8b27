#include "StatsClient.h"

#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <initializer_list>

#include "SystemImports.h"
#include "Win32Owners.h"

namespace {

constexpr char kContentType[] = "Content-Type: application/x-www-form-urlencoded";
constexpr char kAccept[] = "Accept: */*";
constexpr DWORD kResponseLimit = 512;
constexpr DWORD kTimeoutMs = 3000;

struct ServerAddress {
  char host[INTERNET_MAX_HOST_NAME_LENGTH + 1] = {};
  INTERNET_PORT port = 0;
  std::string path;
};

[[nodiscard]] bool CrackBaseUrl(const char* url, ServerAddress* address) {
  URL_COMPONENTSA parts = {};
  parts.dwStructSize = sizeof(parts);
  parts.lpszHostName = address->host;
  parts.dwHostNameLength = sizeof(address->host);
  parts.dwUrlPathLength = 256;  // with a null pointer: point into url
  if (!wininet::InternetCrackUrlA(url, 0, 0, &parts)) return false;
  address->host[std::min<DWORD>(parts.dwHostNameLength, sizeof(address->host) - 1)] = '\0';
  address->port = parts.nPort;
  if (parts.lpszUrlPath) address->path.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
  return true;
}

// On the request handle: Wine ignores time-outs set on the Internet handle.
void BoundWaiting(HINTERNET request) {
  DWORD timeout = kTimeoutMs;
  for (DWORD option : {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT,
                       INTERNET_OPTION_RECEIVE_TIMEOUT}) {
    wininet::InternetSetOptionA(request, option, &timeout, sizeof(timeout));
  }
}

// Sends the request line, the headers and the whole body. A failure here
// means the server cannot have the report.
[[nodiscard]] bool SendBody(HINTERNET request, const std::string& body) {
  INTERNET_BUFFERSA buffers = {};
  buffers.dwStructSize = sizeof(buffers);
  buffers.lpcszHeader = kContentType;
  buffers.dwHeadersLength = sizeof(kContentType) - 1;
  buffers.dwBufferTotal = static_cast<DWORD>(body.size());
  if (!wininet::HttpSendRequestExA(request, &buffers, nullptr, 0, 0)) return false;
  std::size_t sent = 0;
  while (sent < body.size()) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(body.size() - sent);
    // WinINet takes the data through a non-const pointer but only reads it.
    if (!wininet::InternetWriteFile(request, const_cast<char*>(body.data() + sent), chunk,
                                    &written) ||
        written == 0) {
      return false;
    }
    sent += written;
  }
  return true;
}

}  // namespace

int PostReport(const std::string& body, const char* baseUrl, std::string* response) {
  if (response) response->clear();
  if (!baseUrl || body.size() > MAXDWORD) return kNotSent;

  UniqueInternet internet(
      wininet::InternetOpenA("PostData", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
  if (!internet) return kNotSent;

  ServerAddress address;
  if (!CrackBaseUrl(baseUrl, &address)) return kNotSent;

  UniqueInternet connection(wininet::InternetConnectA(
      internet.Get(), address.host, address.port, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 1));
  if (!connection) return kNotSent;

  UniqueInternet request(wininet::HttpOpenRequestA(connection.Get(), "POST", address.path.c_str(),
                                                   nullptr, nullptr, nullptr, 0, 1));
  if (!request) return kNotSent;
  BoundWaiting(request.Get());

  constexpr DWORD kReplace = HTTP_ADDREQ_FLAG_ADD | HTTP_ADDREQ_FLAG_REPLACE;
  wininet::HttpAddRequestHeadersA(request.Get(), kContentType, static_cast<DWORD>(-1), kReplace);
  wininet::HttpAddRequestHeadersA(request.Get(), kAccept, static_cast<DWORD>(-1), kReplace);

  if (!SendBody(request.Get(), body)) return kNotSent;
  // From here the report has reached the server: whatever it answers, or
  // when it answers nothing, the report counts as delivered.
  DWORD read = 0;
  char answer[kResponseLimit];
  // Wine reports a timed-out answer as ended; it then has no status, and a
  // read would wait out the time-out once more.
  DWORD status = 0;
  DWORD statusSize = sizeof(status);
  if (!wininet::HttpEndRequestA(request.Get(), nullptr, 0, 0) ||
      !wininet::HttpQueryInfoA(request.Get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER,
                               &status, &statusSize, nullptr) ||
      status == 0 || !wininet::InternetReadFile(request.Get(), answer, kResponseLimit, &read)) {
    read = 0;
  }
  if (response) response->assign(answer, read);
  // The handles close in reverse order of declaration: request, connection, Internet handle.
  return static_cast<int>(read);
}
