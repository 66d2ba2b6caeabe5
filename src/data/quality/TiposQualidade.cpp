#include <data/quality/TiposQualidade.h>
