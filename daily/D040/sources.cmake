fdk_sources(
  D040copy.cpp
  D040proc.cpp
  D040proc.h
  D040wnd.cpp
  D040wnd.h
)
