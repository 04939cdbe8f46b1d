fdk_sources(
  TDrvUty.cpp
  TDrvUty.h
  TUtyCab.cpp
  TUtyCab.h
  TWSCforFdk.cpp
  TWSCforFdk.h
)
