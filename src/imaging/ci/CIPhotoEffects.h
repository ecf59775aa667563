#pragma once
// The eight photo-effect looks, used like their Core Image namesakes: set inputImage, read
// outputImage (no parameters). Each is a colour matrix followed by tone curves that give the
// look's character: Mono, Noir and Tonal are grey (Noir hard, Tonal soft); Instant, Fade,
// Chrome, Process and Transfer keep colour. outputImage never throws; alpha is kept.

#include "imaging/ci/CIImage.h"

namespace imaging {

#define VANTRELL_PHOTO_EFFECT(Name)                                                                          \
    class Name {                                                                                             \
    public:                                                                                                  \
        CIImage inputImage;                                                                                  \
        CIImage outputImage() const;                                                                         \
    };

VANTRELL_PHOTO_EFFECT(CIPhotoEffectInstant)
VANTRELL_PHOTO_EFFECT(CIPhotoEffectFade)
VANTRELL_PHOTO_EFFECT(CIPhotoEffectChrome)
VANTRELL_PHOTO_EFFECT(CIPhotoEffectMono)
VANTRELL_PHOTO_EFFECT(CIPhotoEffectNoir)
VANTRELL_PHOTO_EFFECT(CIPhotoEffectProcess)
VANTRELL_PHOTO_EFFECT(CIPhotoEffectTonal)
VANTRELL_PHOTO_EFFECT(CIPhotoEffectTransfer)

#undef VANTRELL_PHOTO_EFFECT

} // namespace imaging
