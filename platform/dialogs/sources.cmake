fdk_sources(
  TLoginDlg.cpp
  TLoginDlg.h
  TMsgBox.cpp
  TMsgBox.h
  TOPLogViewDlg.cpp
  TOPLogViewDlg.h
)
