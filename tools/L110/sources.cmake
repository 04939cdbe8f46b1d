fdk_sources(
  L110proc.cpp
  L110proc.h
  L110run.cpp
  L110types.h
)
