#include <gtest/gtest.h>

#include "AppManager.h"
#include "ProbeDialog.h"
#include "WinTestSupport.h"
#include "WindowCtrl.h"

namespace {

// Ends the dialog with the id of the first button command it gets.
class DialogProbe : public CWindowCtrl {
 public:
  DialogProbe() { SetClassName(L"DialogProbe"); }
  LRESULT MessageHook(UINT message, WPARAM wParam, LPARAM) override {
    if (message == WM_INITDIALOG) boundAtInit = GetHwnd() != nullptr;
    if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED) return 0;
    EndDialog(GetHwnd(), LOWORD(wParam));
    return 1;
  }
  bool boundAtInit = false;
};

enum class Action { Enter, Escape, Close };

// What the running dialog is asked to do, from a thread timer its modal loop
// dispatches; the dialog is ended with -1 should nothing end it.
struct Script {
  Action action = Action::Enter;
  int ticks = 0;
  int focusedId = 0;
};
Script g_script;

HWND ProbeDialogWindow() { return FindWindowW(MAKEINTATOM(32770), L"Probe dialog"); }

void CALLBACK OnTick(HWND, UINT, UINT_PTR, DWORD) {
  HWND dialog = ProbeDialogWindow();
  if (!dialog) return;
  if (++g_script.ticks > 1) {
    // Nothing ended it: the keys or the close went nowhere.
    if (g_script.ticks > 40) EndDialog(dialog, -1);
    return;
  }
  HWND focus = GetFocus();
  g_script.focusedId = focus ? GetDlgCtrlID(focus) : 0;
  HWND target = focus ? focus : dialog;
  switch (g_script.action) {
    case Action::Enter:
      PostMessageW(target, WM_KEYDOWN, VK_RETURN, 1);
      break;
    case Action::Escape:
      PostMessageW(target, WM_KEYDOWN, VK_ESCAPE, 1);
      break;
    case Action::Close:
      PostMessageW(dialog, WM_CLOSE, 0, 0);
      break;
  }
}

class DoModalTest : public ::testing::Test {
 protected:
  CAppManager app_;
  testsupport::ScopedApp scope_{app_};
};

// The dialog manager does what a template promises: focus on the first tab
// stop, Enter for the default button, Esc and closing as Cancel; the object
// sees the commands and ends the dialog with them.
TEST_F(DoModalTest, TheDialogManagerKeepsItsDefaultsAndTheObjectGetsTheCommands) {
  struct Row {
    const char* name;
    Action action;
    INT_PTR result;
  } rows[] = {
      {"Enter", Action::Enter, IDC_PROBE_GO},
      {"Esc", Action::Escape, IDCANCEL},
      {"close", Action::Close, IDCANCEL},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    g_script = {};
    g_script.action = row.action;
    DialogProbe probe;
    const std::size_t windowsBefore = app_.WindowCount();
    const UINT_PTR timer = SetTimer(nullptr, 0, 25, &OnTick);
    ASSERT_NE(timer, 0u);
    const INT_PTR result = probe.DoModal(MAKEINTRESOURCEW(IDD_PROBE), nullptr);
    KillTimer(nullptr, timer);
    EXPECT_EQ(result, row.result);
    EXPECT_EQ(probe.DialogResult(), row.result);
    EXPECT_TRUE(probe.boundAtInit);
    EXPECT_EQ(g_script.focusedId, IDC_PROBE_NAME) << "focus after WM_INITDIALOG";
    EXPECT_EQ(probe.GetHwnd(), nullptr) << "unbound once the dialog is gone";
    EXPECT_EQ(app_.WindowCount(), windowsBefore);
    EXPECT_EQ(ProbeDialogWindow(), nullptr);
  }
}

}  // namespace
