#include "capture/memo_buffer.h"
