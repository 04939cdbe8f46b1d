#pragma once
// The window layer's side of the core's hooks: message boxes for TMsgMgr, the
// login dialog for TQcomConnection and WM_CLOSE closing a plain widget. The
// program installs them once (InstallWindowLayer); loading the library installs
// them as well, so every package window has them.

struct TMsgShown;

// A QMessageBox with the message's icon, buttons and default button; the answer
// is the Windows id of the pressed button.
int ShowMsgBox(const TMsgShown &message);

void InstallWindowLayer();
