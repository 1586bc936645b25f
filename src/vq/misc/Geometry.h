// The geometry value types of the engine and its free geometry functions, in one include.
#pragma once
#include "vq/misc/FloatMatrix.h"
#include "vq/misc/GeometryFunctions.h"
#include "vq/misc/Location.h"
#include "vq/misc/Poly.h"
#include "vq/misc/Rect.h"
#include "vq/misc/Vector.h"
