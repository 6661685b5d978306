// The parallel port's status request and bits, as Linux's <linux/lp.h> gives
// them, for the browser build, whose C library has no Linux headers. Under
// node no device answers the request: every path is a file or a pipe.
#pragma once

#define LP_PBUSY 0x80
#define LP_PACK 0x40
#define LP_POUTPA 0x20
#define LP_PSELECD 0x10
#define LP_PERRORP 0x08
#define LPGETSTATUS 0x060b
