#pragma once
// Stand-in scripts of the login road, shared by the game window's tests.

namespace gametest {

// The landing page (any query), a login page and the page naming the user.
inline constexpr char kLoginScript[] =
    "page http://127.0.0.1:18080/wd/index.html*\n"
    "  title Landing\n"
    "  wait 300\n"
    "  navigate http://127.0.0.1:18080/play?act=gamelogin&server_id=27&x=1\n"
    "page http://127.0.0.1:18080/play*\n"
    "  title Game\n"
    "  wait 300\n"
    "  navigate http://127.0.0.1:18080/xf.html\n"
    "page http://127.0.0.1:18080/xf.html\n"
    "  title Player\n"
    "  element login_user text abcd1234\n";

// The launcher with its login panel stays: no login ever comes.
inline constexpr char kLandingOnlyScript[] =
    "page http://127.0.0.1:18080/wd/index.html*\n"
    "  title Landing\n";

}  // namespace gametest
