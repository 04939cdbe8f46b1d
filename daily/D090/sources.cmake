fdk_sources(
  D090proc.cpp
  D090proc.h
  D090wnd.cpp
  D090wnd.h
  D090wndcmd.cpp
)
