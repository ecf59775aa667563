// Helpers of the resize-quality benchmark (bench/resize-quality.sh):
//   vantrell-quality make OUT.jpg WIDTH HEIGHT SEED   a photo-like JPEG: colour fields, cells,
//                                                     grain, fine lines and a zone of fine detail
//   vantrell-quality reference IN OUT WIDTH HEIGHT    IN resized to exactly WIDTH x HEIGHT with a
//                                                     Lanczos-3 kernel over its full support, in
//                                                     linear light, from the full-size decode
//   vantrell-quality compare REF IMG                  prints "PSNR SSIM" of IMG against REF:
//                                                     PSNR over R, G and B (8-bit), SSIM of the
//                                                     luma (Gaussian window, sigma 1.5)
// Exit 0 on success, 1 on an error, 2 for bad arguments.

#include <vips/vips8>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using vips::VImage;

namespace {

VImage photo(int w, int h, int seed) {
    auto field = [&](int cell, int s) {
        return VImage::perlin(w, h, VImage::option()->set("cell_size", cell)->set("seed", s));
    };
    // Smooth colour (perlin gives about -1..1), blobs with hard borders, grain.
    VImage rgb = VImage::bandjoin(
        {field(190 + seed * 7, seed), field(310 + seed * 5, seed + 100), field(430 + seed * 3, seed + 200)});
    rgb = rgb.linear({150, 140, 130}, {105, 100, 90});
    VImage blobs = field(70 + seed * 5, seed + 300) > 0.25;
    rgb = blobs.ifthenelse(rgb.linear({0.45, 0.6, 1.1}, {10, 30, 20}), rgb);
    rgb = rgb + VImage::gaussnoise(
                    w, h, VImage::option()->set("sigma", 5.0)->set("mean", 0.0)->set("seed", seed + 400));
    // Thin dark lines (wires, branches) and a zone plate whose stripes grow fine towards the
    // corner, where aliasing shows.
    VImage xy = VImage::xyz(w, h).cast(VIPS_FORMAT_FLOAT);
    VImage lines = ((xy[0] + xy[1] * (0.2 + 0.1 * seed)).remainder_const({61.0 + 23 * seed}) < 1.5);
    rgb = lines.ifthenelse(rgb * 0.3, rgb);
    const double corner = 0.62 + 0.04 * (seed % 4);
    VImage zone = (xy[0] > w * corner) & (xy[1] > h * corner);
    VImage zx = xy[0] - w * corner, zy = xy[1] - h * corner;
    VImage stripes =
        ((zx * zx + zy * zy) * ((30.0 + 8.0 * (seed % 3)) / w)).math(VIPS_OPERATION_MATH_SIN) * 90 + 128;
    rgb = zone.ifthenelse(VImage::bandjoin({stripes, stripes, stripes}), rgb);
    return rgb.cast(VIPS_FORMAT_UCHAR)
        .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

VImage exactSize(const VImage& in, int w, int h) {
    VImage out = in;
    if (out.width() > w || out.height() > h)
        out = out.extract_area(0, 0, std::min(out.width(), w), std::min(out.height(), h));
    if (out.width() < w || out.height() < h)
        out = out.embed(0, 0, w, h, VImage::option()->set("extend", VIPS_EXTEND_COPY));
    return out;
}

VImage reference(const VImage& in, int w, int h) {
    VImage lin = in.colourspace(VIPS_INTERPRETATION_scRGB);
    VImage small = lin.reduce(double(in.width()) / w, double(in.height()) / h,
                              VImage::option()->set("kernel", VIPS_KERNEL_LANCZOS3));
    return exactSize(small, w, h).colourspace(VIPS_INTERPRETATION_sRGB);
}

VImage rgb8(const VImage& in) {
    VImage im = in;
    if (im.has_alpha()) im = im.flatten();
    if (im.bands() == 1) im = VImage::bandjoin({im, im, im});
    return im.extract_band(0, VImage::option()->set("n", 3)).cast(VIPS_FORMAT_FLOAT);
}

double ssim(const VImage& a, const VImage& b) {
    const std::vector<double> w{0.299, 0.587, 0.114};
    VImage x = a.recomb(VImage::new_matrix(3, 1, const_cast<double*>(w.data()), 3));
    VImage y = b.recomb(VImage::new_matrix(3, 1, const_cast<double*>(w.data()), 3));
    auto blur = [](const VImage& v) {
        return v.gaussblur(1.5, VImage::option()->set("precision", VIPS_PRECISION_FLOAT));
    };
    const double c1 = std::pow(0.01 * 255, 2), c2 = std::pow(0.03 * 255, 2);
    VImage mx = blur(x), my = blur(y);
    VImage sxx = blur(x * x) - mx * mx, syy = blur(y * y) - my * my, sxy = blur(x * y) - mx * my;
    VImage map = ((mx * my * 2 + c1) * (sxy * 2 + c2)) / ((mx * mx + my * my + c1) * (sxx + syy + c2));
    return map.avg();
}

int usage() {
    std::fprintf(stderr,
                 "usage: vantrell-quality make OUT W H SEED | reference IN OUT W H | compare REF IMG\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (VIPS_INIT(argv[0])) return 1;
    if (argc < 2) return usage();
    const std::string cmd = argv[1];
    try {
        if (cmd == "make" && argc == 6) {
            photo(std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]))
                .jpegsave(argv[2], VImage::option()->set("Q", 92)->set("profile", "srgb"));
            return 0;
        }
        if (cmd == "reference" && argc == 6) {
            const VImage in =
                VImage::new_from_file(argv[2], VImage::option()->set("access", VIPS_ACCESS_RANDOM));
            reference(in, std::atoi(argv[4]), std::atoi(argv[5])).write_to_file(argv[3]);
            return 0;
        }
        if (cmd == "compare" && argc == 4) {
            const VImage ref = rgb8(VImage::new_from_file(argv[2]));
            const VImage img = rgb8(VImage::new_from_file(argv[3]));
            if (ref.width() != img.width() || ref.height() != img.height()) {
                std::fprintf(stderr, "sizes differ: %dx%d against %dx%d\n", img.width(), img.height(),
                             ref.width(), ref.height());
                return 1;
            }
            const VImage d = ref - img;
            const double mse = (d * d).avg();
            const double psnr = mse > 0 ? 10 * std::log10(255.0 * 255.0 / mse) : 99.0;
            std::printf("%.2f %.4f\n", psnr, ssim(ref, img));
            return 0;
        }
    } catch (const vips::VError& e) {
        std::fprintf(stderr, "vantrell-quality: %s\n", e.what());
        return 1;
    }
    return usage();
}
