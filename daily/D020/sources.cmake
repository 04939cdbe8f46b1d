fdk_sources(
  D020copy.cpp
  D020okimari.cpp
  D020proc.cpp
  D020proc.h
  D020wnd.cpp
  D020wnd.h
)
