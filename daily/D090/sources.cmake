fdk_sources(
  D090prn.cpp
  D090prn.h
  D090prnjkn.cpp
  D090prnjkn.h
  D090prnpage.cpp
  D090prnread.cpp
)
