fdk_sources(
  D010proc.cpp
  D010proc.h
  D010wnd.cpp
  D010wnd.h
  D010wndprn.cpp
)
