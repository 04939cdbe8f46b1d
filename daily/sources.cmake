fdk_sources(
  D030wnd.cpp
  D030wnd.h
  D050wnd.cpp
  D050wnd.h
  Dpackmain.cpp
  Dpackmain.h
)
