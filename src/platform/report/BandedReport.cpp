#include "BandedReport.h"
