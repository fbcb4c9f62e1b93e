#include "XOBPixelImage.h"
