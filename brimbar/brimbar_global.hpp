// brimbar/brimbar_global.hpp — export macro of the sidebar widget library.
// moc sees the macro undefined, so a method declared with it in front carries
// the tag "BRIMBARSHARED_EXPORT" in the meta-object.
#pragma once

#include <QtCore/qglobal.h>

#if !defined(Q_MOC_RUN)
#  if defined(BRIMBAR_LIBRARY)
#    define BRIMBARSHARED_EXPORT Q_DECL_EXPORT
#  else
#    define BRIMBARSHARED_EXPORT Q_DECL_IMPORT
#  endif
#endif
