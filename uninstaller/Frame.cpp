/*
 * The uninstall wizard window. OnCreate builds its painted elements. A click on continue asks
 * about a running client and starts the worker, whose frame commands then move the progress bar,
 * end the dialog and hand over to the batch file. link_ ties the worker to this window and is
 * detached at WM_DESTROY and in the destructor. windowGone_ and uninstalling_ guard against the
 * nested message loops of message boxes.
 */
#include "Frame.h"

#include <cwchar>
#include <string>

#include "CompatibilityMarker.h"
#include "GameWindow.h"
#include "SelfDeleteBatch.h"
#include "UninstallNames.h"
#include "UninstallWorker.h"
#include "WizardLayout.h"
#include "uninstaller_resources.h"

namespace {

constexpr wchar_t kTitleFontFamily[] = L"微软雅黑";
constexpr float kTitleFontPoints = 11.0f;
// The wizard's result is the same however it ends.
constexpr int kWizardEnded = 1;
constexpr wchar_t kKeepDataLabel[] = L"保留用户信息和相关数据";
// "The uninstall could not start, please try again later."
constexpr wchar_t kNotStarted[] = L"卸载无法启动,请稍后再试。";

}  // namespace

CFrame::~CFrame() {
  if (link_) link_->Detach();
}

void CFrame::OnCreate(CREATESTRUCTW*) {
  // The result is ignored: the wizard runs whether or not the marker was written.
  static_cast<void>(MarkCompatibilityPersisted());
  titleFont_ = MakeFaceOrSansSerifFont(kTitleFontFamily, kTitleFontPoints);
  LoadIconResource(true, 48);
  LoadIconResource(false, 32);
  const std::wstring title = std::wstring(uninstall::kGameTitle) + L"卸载向导";
  RECT client = {};
  // Without a real window, client stays empty and the elements are laid out for a width of 0.
  if (IsWindow(GetHwnd())) {
    SetWindowTextW(GetHwnd(), title.c_str());
    GetClientRect(GetHwnd(), &client);
  }
  AddElements(client.right - client.left, title.c_str());
}

void CFrame::AddElements(int width, const wchar_t* title) {
  using namespace wizard;
  CImageStatic* strip = paint.AddStatic(0, kTitleId, false, RECT{0, 0, width, 25});
  CopyCaption(strip->text, title);
  strip->textBrush = std::make_unique<Gdiplus::SolidBrush>(Gdiplus::Color(0xFFFFFFFF));
  strip->backgroundBrush = std::make_unique<Gdiplus::SolidBrush>(Gdiplus::Color(0xFFFEBD3C));
  strip->customFont = titleFont_.get();
  strip->textAlign = 0;
  strip->textLeftInset = 7;
  strip->anchorRight = 0;
  strip->fixedLeft = 0;

  CImageButton* close =
      paint.AddButton(CImagePaint::kCloseId, IDP_CLOSE, IDP_CLOSE_HOVER, IDP_CLOSE_PRESSED,
                      IDP_CLOSE, RECT{width - 26, 0, width - 1, 25});
  close->anchorRight = 1;

  paint.AddStatic(IDP_MASCOT, kMascotId, false, RECT{73, 72, 202, 222});
  paint.AddStatic(IDP_BUBBLE, kBubbleId, false, RECT{225, 92, 412, 149});

  // The keep-data box starts ticked.
  paint
      .AddButton(kKeepDataId, IDP_CHECK_BOX, IDP_CHECK_HOVER, IDP_CHECK_PRESSED, IDP_CHECK_TICKED,
                 RECT{25, 293, 37, 305})
      ->SetToggled(true);
  CImageStatic* label = paint.AddStatic(0, kKeepDataId, false, RECT{40, 290, 240, 310});
  CopyCaption(label->text, kKeepDataLabel);
  label->textAlign = 0;

  paint.AddButton(kContinueId, IDP_CONTINUE, IDP_CONTINUE_HOVER, IDP_CONTINUE_PRESSED, IDP_CONTINUE,
                  RECT{250, 287, 324, 308});
  paint.AddButton(kCancelId, IDP_CANCEL, IDP_CANCEL_HOVER, IDP_CANCEL_PRESSED, IDP_CANCEL,
                  RECT{335, 287, 409, 308});

  progressBar_ = paint.AddProgressbar(kProgressId, RECT{32, 280, 403, 284}, IDP_PROGRESS_BACK,
                                      IDP_PROGRESS_FILL);
  progressBar_->visible = false;
}

bool CFrame::OnButtonClick(CImageButton* button) {
  switch (button->id) {
    case wizard::kKeepDataId:
      // Toggling repaints only the box's own rectangle.
      button->SetToggled(!button->toggled);
      InvalidateRect(GetHwnd(), &button->rect, TRUE);
      return true;
    case wizard::kContinueId:
      return Continue();
    case wizard::kCancelId:
      // Cancel ends the dialog with the same result as a finished uninstall.
      EndModal(kWizardEnded);
      return false;
    default:
      return true;
  }
}

bool CFrame::Continue() {
  // uninstalling_ stays set while the box is up and after a start that succeeded, so repeated
  // clicks start at most one worker.
  if (uninstalling_) return false;
  uninstalling_ = true;
  const bool confirmed = ConfirmCloseGame(GetHwnd());
  // The box pumps this thread's messages: the wizard may have been closed meanwhile.
  if (windowGone_) return false;
  if (confirmed && StartUninstall()) {
    ShowProgressView();
    return true;
  }
  if (confirmed) {
    const std::wstring text = L"<" + std::wstring(uninstall::kGameTitle) + L">" + kNotStarted;
    MessageBoxW(GetHwnd(), text.c_str(), uninstall::kGameTitle, MB_OK | MB_ICONERROR);
  }
  // The flag is cleared after a No or a failed start, so continue can be clicked again.
  uninstalling_ = false;
  return false;
}

void CFrame::ShowProgressView() {
  using namespace wizard;
  for (int id : {kContinueId, kCancelId, kKeepDataId})
    if (CImageButton* b = paint.FindButton(id)) b->visible = false;
  if (CImageStatic* label = paint.FindStatic(kKeepDataId)) label->visible = false;
  progressBar_->visible = true;
  InvalidateRect(GetHwnd(), nullptr, TRUE);
}

bool CFrame::StartUninstall() {
  // The plan is kept for Finish, which hands it to the batch file.
  plan_ = PlanForThisProgram();
  link_ = std::make_shared<ProgressLink>(GetHwnd());
  // link_ is dropped when the worker could not start, so MessageHook then takes no frame commands.
  if (StartUninstallWorker(plan_, link_, makeThread_)) return true;
  link_.reset();
  return false;
}

void CFrame::ShowProgress(LPARAM percent) {
  // Values outside 0 to 100 are ignored, and so are messages after WM_DESTROY, when progressBar_
  // is null.
  if (!progressBar_ || percent < 0 || percent > 100) return;
  progressBar_->position = percent;
  InvalidateRect(GetHwnd(), &progressBar_->rect, TRUE);
}

void CFrame::Finish() {
  EndModal(kWizardEnded);
  // The end of the dialog is requested first; the hand-over then uses the plan that StartUninstall
  // made.
  HandOverToBatch(plan_);
}

LRESULT CFrame::MessageHook(UINT message, WPARAM wParam, LPARAM lParam) {
  // Frame commands count only from the worker this wizard started.
  if (message == uninstall::kFrameCommandMessage && link_) {
    if (wParam == uninstall::kUninstallProgress) ShowProgress(lParam);
    if (wParam == uninstall::kUninstallFinished) Finish();
  }
  if (message == WM_DESTROY) {
    // Before the container frees the elements below.
    windowGone_ = true;
    if (link_) link_->Detach();
    // progressBar_ belongs to the container, so it is cleared before the elements are freed, and
    // ShowProgress then sees null.
    progressBar_ = nullptr;
    modalRunning = false;
  }
  return CImageDialog::MessageHook(message, wParam, lParam);
}

void CFrame::OnDestroy() { titleFont_.reset(); }
