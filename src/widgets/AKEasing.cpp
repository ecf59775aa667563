/*
 * Computes where an animated value stands at time t: b plus a share of c that depends on t / d.
 * getEaseValue picks the curve by index and passes sentinels to the elastic and back families,
 * which replace them with default amplitude, period or overshoot. InOut forms join two halves at t
 * = d / 2, and the In and InOut bounces are built from the Out bounce.
 */
#include "widgets/AKEasing.h"

#include <cmath>

namespace AKEasing {

namespace {
constexpr double kPi = 3.141592653589793;
constexpr double kHalfPi = 1.5707963267948966;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kDefaultOvershoot = 1.70158;

double backOvershoot(double s) {
    return s == -1.0 ? kDefaultOvershoot : s;
}

// The elastic curves' phase shift; an amplitude below the change is raised to it.
double elasticPhase(double& a, double c, double p) {
    // a is changed for the caller too. Raising it keeps c / a within -1..1, where asin is defined;
    // with a == c the general formula has asin(1) = pi / 2, hence p / 4. The -1 from getEaseValue
    // takes this branch for every c.
    if (a == 0 || a < std::fabs(c)) {
        a = c;
        return p / 4;
    }
    return p / kTwoPi * std::asin(c / a);
}
} // namespace

double linearTween(double t, double b, double c, double d) {
    return (c * t) / d + b;
}

double easeInQuad(double t, double b, double c, double d) {
    const double u = t / d;
    return c * u * u + b;
}

double easeOutQuad(double t, double b, double c, double d) {
    const double u = t / d;
    return -c * u * (u - 2) + b;
}

double easeInOutQuad(double t, double b, double c, double d) {
    // w is 0 at the start, 1 at half time and 2 at the end. With b = 0, c = 100, d = 2 and t =
    // 1.5, w is 1.5 and the second formula gives -50 * (0.5 * -1.5 - 1) = 87.5.
    const double w = t / (d / 2);
    if (w < 1) return (c / 2) * w * w + b;
    return -(c / 2) * ((w - 1) * (w - 3) - 1) + b;
}

double easeInCubic(double t, double b, double c, double d) {
    const double u = t / d;
    return c * u * u * u + b;
}

double easeOutCubic(double t, double b, double c, double d) {
    // v runs from -1 to 0, so the cube starts at -1 and the + 1 lifts it to 0; at half time 1 -
    // 0.125 gives 0.875 of c.
    const double v = t / d - 1;
    return c * (v * v * v + 1) + b;
}

double easeInOutCubic(double t, double b, double c, double d) {
    const double w = t / (d / 2);
    if (w < 1) return (c / 2) * w * w * w + b;
    const double x = w - 2;
    return (c / 2) * (x * x * x + 2) + b;
}

double easeInQuart(double t, double b, double c, double d) {
    const double u = t / d;
    return c * u * u * u * u + b;
}

double easeOutQuart(double t, double b, double c, double d) {
    const double v = t / d - 1;
    return -c * (v * v * v * v - 1) + b;
}

double easeInOutQuart(double t, double b, double c, double d) {
    const double w = t / (d / 2);
    if (w < 1) return (c / 2) * w * w * w * w + b;
    const double x = w - 2;
    return -(c / 2) * (x * x * x * x - 2) + b;
}

double easeInQuint(double t, double b, double c, double d) {
    const double u = t / d;
    return c * u * u * u * u * u + b;
}

double easeOutQuint(double t, double b, double c, double d) {
    const double v = t / d - 1;
    return c * (v * v * v * v * v + 1) + b;
}

double easeInOutQuint(double t, double b, double c, double d) {
    const double w = t / (d / 2);
    if (w < 1) return (c / 2) * w * w * w * w * w + b;
    const double x = w - 2;
    return (c / 2) * (x * x * x * x * x + 2) + b;
}

double easeInSine(double t, double b, double c, double d) {
    return -c * std::cos(t / d * kHalfPi) + c + b;
}

double easeOutSine(double t, double b, double c, double d) {
    return c * std::sin(t / d * kHalfPi) + b;
}

double easeInOutSine(double t, double b, double c, double d) {
    return -(c / 2) * (std::cos(kPi * t / d) - 1) + b;
}

double easeInExpo(double t, double b, double c, double d) {
    // The power is 1/1024 at t = 0, not 0, so without this test the curve would start c / 1024
    // away from b.
    if (t == 0) return b;
    return c * std::pow(2.0, 10 * (t / d - 1)) + b;
}

double easeOutExpo(double t, double b, double c, double d) {
    if (t == d) return b + c;
    return c * (1 - std::pow(2.0, -10 * t / d)) + b;
}

double easeInOutExpo(double t, double b, double c, double d) {
    if (t == 0) return b;
    if (t == d) return b + c;
    const double w = t / (d / 2);
    if (w < 1) return (c / 2) * std::pow(2.0, 10 * (w - 1)) + b;
    return (c / 2) * (2 - std::pow(2.0, -10 * (w - 1))) + b;
}

double easeInCirc(double t, double b, double c, double d) {
    const double u = t / d;
    return -c * (std::sqrt(1 - u * u) - 1) + b;
}

double easeOutCirc(double t, double b, double c, double d) {
    const double v = t / d - 1;
    return c * std::sqrt(1 - v * v) + b;
}

double easeInOutCirc(double t, double b, double c, double d) {
    const double w = t / (d / 2);
    if (w < 1) return -(c / 2) * (std::sqrt(1 - w * w) - 1) + b;
    const double x = w - 2;
    return (c / 2) * (std::sqrt(1 - x * x) + 1) + b;
}

double easeInElastic(double t, double b, double c, double d, double a, double p) {
    if (t == 0) return b;
    const double u = t / d;
    if (u == 1) return b + c;
    if (p == -1) p = 0.3 * d;
    const double s = elasticPhase(a, c, p);
    const double x = u - 1;
    // With the default amplitude and period and t = d / 2, the power is 1/32 and the sine 0.5, so
    // the value is b - c / 64: the curve swings behind its start before it leaves.
    return -(a * std::pow(2.0, 10 * x) * std::sin((x * d - s) * kTwoPi / p)) + b;
}

double easeOutElastic(double t, double b, double c, double d, double a, double p) {
    if (t == 0) return b;
    const double u = t / d;
    if (u == 1) return b + c;
    if (p == 0) p = 0.3 * d;
    const double s = elasticPhase(a, c, p);
    // The phase s makes a times the sine equal -c at t = 0, which cancels the + c, so the motion
    // begins at b.
    return a * std::pow(2.0, -10 * u) * std::sin((u * d - s) * kTwoPi / p) + c + b;
}

double easeInOutElastic(double t, double b, double c, double d, double a, double p) {
    if (t == 0) return b;
    const double w = t / (d / 2);
    if (w == 2) return b + c;
    if (p == 0) p = 0.45 * d; // the constant itself: 0.3 * 1.5 is one ulp smaller
    const double s = elasticPhase(a, c, p);
    const double x = w - 1;
    if (w < 1) return -0.5 * (a * std::pow(2.0, 10 * x) * std::sin((x * d - s) * kTwoPi / p)) + b;
    return a * std::pow(2.0, -10 * x) * std::sin((x * d - s) * kTwoPi / p) * 0.5 + c + b;
}

double easeInBack(double t, double b, double c, double d, double s) {
    s = backOvershoot(s);
    const double u = t / d;
    return c * u * u * ((s + 1) * u - s) + b;
}

double easeOutBack(double t, double b, double c, double d, double s) {
    s = backOvershoot(s);
    const double v = t / d - 1;
    return c * (v * v * ((s + 1) * v + s) + 1) + b;
}

double easeInOutBack(double t, double b, double c, double d, double s) {
    // The default is resolved before scaling, as -1 * 1.525 would no longer match -1. The larger
    // S, about 2.595 by default, keeps the dip near c / 10 although each half spans only c / 2.
    const double S = backOvershoot(s) * 1.525;
    const double w = t / (d / 2);
    if (w < 1) return (c / 2) * (w * w * ((S + 1) * w - S)) + b;
    const double x = w - 2;
    return (c / 2) * (x * x * ((S + 1) * x + S) + 2) + b;
}

double easeOutBounce(double t, double b, double c, double d) {
    const double u = t / d;
    // 7.5625 is 2.75 squared, so this arc reaches c at u = 1 / 2.75. The later arcs are lifted so
    // that they meet c at their ends: 0.75 is 1 - 0.5 squared, 0.9375 is 1 - 0.25 squared. At u =
    // 0.5 the second arc gives 0.015625 + 0.75 = 0.765625 of c.
    if (u < 1 / 2.75) return c * (7.5625 * u * u) + b;
    if (u < 2 / 2.75) {
        const double y = u - 1.5 / 2.75;
        return c * (7.5625 * y * y + 0.75) + b;
    }
    if (u < 2.5 / 2.75) {
        const double y = u - 2.25 / 2.75;
        return c * (7.5625 * y * y + 0.9375) + b;
    }
    const double y = u - 2.625 / 2.75;
    return c * (7.5625 * y * y + 0.984375) + b;
}

double easeInBounce(double t, double b, double c, double d) {
    // The Out curve is run backwards in time and subtracted from c; b goes in as 0 so that it is
    // added only once. At half time this gives 1 - 0.765625 = 0.234375 of c.
    return c - easeOutBounce(d - t, 0, c, d) + b;
}

double easeInOutBounce(double t, double b, double c, double d) {
    // Each half plays a whole bounce at double speed and half height; the second adds c / 2
    // because it starts where the first ended.
    if (t < d / 2) return easeInBounce(2 * t, 0, c, d) * 0.5 + b;
    return easeOutBounce(2 * t - d, 0, c, d) * 0.5 + c * 0.5 + b;
}

double getEaseValue(int index, double t, double b, double c, double d) {
    // After linear at 0 the families follow in threes, In, Out, InOut: 11 = 1 + 3 * 3 + 1 is the
    // Out form of the fourth family, quint. Callers pass the bare number, so reordering the cases
    // changes their curves.
    switch (index) {
    case 0:
        return linearTween(t, b, c, d);
    case 1:
        return easeInQuad(t, b, c, d);
    case 2:
        return easeOutQuad(t, b, c, d);
    case 3:
        return easeInOutQuad(t, b, c, d);
    case 4:
        return easeInCubic(t, b, c, d);
    case 5:
        return easeOutCubic(t, b, c, d);
    case 6:
        return easeInOutCubic(t, b, c, d);
    case 7:
        return easeInQuart(t, b, c, d);
    case 8:
        return easeOutQuart(t, b, c, d);
    case 9:
        return easeInOutQuart(t, b, c, d);
    case 10:
        return easeInQuint(t, b, c, d);
    case 11:
        return easeOutQuint(t, b, c, d);
    case 12:
        return easeInOutQuint(t, b, c, d);
    case 13:
        return easeInSine(t, b, c, d);
    case 14:
        return easeOutSine(t, b, c, d);
    case 15:
        return easeInOutSine(t, b, c, d);
    case 16:
        return easeInExpo(t, b, c, d);
    case 17:
        return easeOutExpo(t, b, c, d);
    case 18:
        return easeInOutExpo(t, b, c, d);
    case 19:
        return easeInCirc(t, b, c, d);
    case 20:
        return easeOutCirc(t, b, c, d);
    case 21:
        return easeInOutCirc(t, b, c, d);
    case 22:
        // The In form reads -1 as the default period, the other two read 0, so these argument
        // pairs cannot be exchanged.
        return easeInElastic(t, b, c, d, -1, -1);
    case 23:
        return easeOutElastic(t, b, c, d, 0, 0);
    case 24:
        return easeInOutElastic(t, b, c, d, 0, 0);
    case 25:
        return easeInBack(t, b, c, d, -1);
    case 26:
        return easeOutBack(t, b, c, d, -1);
    case 27:
        return easeInOutBack(t, b, c, d, -1);
    case 28:
        return easeInBounce(t, b, c, d);
    case 29:
        return easeOutBounce(t, b, c, d);
    case 30:
        return easeInOutBounce(t, b, c, d);
    default:
        return 0.0;
    }
}

} // namespace AKEasing
