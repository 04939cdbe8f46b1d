fdk_sources(
  L010bti.cpp
  L010bti.h
  L010vol.cpp
  L010vol.h
)
