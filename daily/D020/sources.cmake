fdk_sources(
  D020proc.cpp
  D020proc.h
  D020wnd.cpp
  D020wnd.h
)
