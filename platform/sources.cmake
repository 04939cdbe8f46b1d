fdk_sources(
  Version.cpp
  Version.h
)
