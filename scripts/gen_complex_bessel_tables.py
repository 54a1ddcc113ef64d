#!/usr/bin/env python3
"""Writes numlib/complex_bessel_tables.inc: the coefficient tables of the
complex Bessel function unit, each computed from its mathematical definition
with mpmath at 50 digits and printed to 17 significant digits (exact round trip
to double). Run by hand after a change; the build uses the committed file.

    python3 scripts/gen_complex_bessel_tables.py > numlib/complex_bessel_tables.inc
"""
import mpmath as mp

mp.mp.dps = 80


def fmt(x):
    return "%.17e" % float(x)


def table(name, values, comment):
    lines = ["// %s" % comment, "constexpr double %s[%d] = {" % (name, len(values))]
    for i in range(0, len(values), 3):
        lines.append("    " + ", ".join(fmt(v) for v in values[i:i + 3]) + ",")
    lines.append("};")
    return "\n".join(lines)


def gln():
    return [mp.loggamma(k) for k in range(1, 101)]


def cf():
    # Stirling series of ln Gamma: B(2k) / (2k (2k - 1)), k = 1..22.
    return [mp.bernoulli(2 * k) / (2 * k * (2 * k - 1)) for k in range(1, 23)]


def cc():
    # 1/Gamma(1 + z) = sum a_n z^n; the odd coefficients a_1, a_3, ..., a_15 are
    # the coefficients of z^2, z^4, ..., z^16 of 1/Gamma(z) = z / Gamma(1 + z).
    a = mp.taylor(lambda z: mp.rgamma(1 + z), 0, 16)
    return [a[2 * k - 1] for k in range(1, 9)]


def debye():
    # Debye polynomials u_k(t), k = 0..14, by u_{k+1} = t^2 (1 - t^2)/2 u_k'
    # + 1/8 int_0^t (1 - 5 s^2) u_k(s) ds; each listed from its highest power
    # down to t^k in steps of t^2 (k + 1 coefficients).
    u = [mp.mpf(1)]  # coefficients by power, index = power
    out = [mp.mpf(1)]
    for k in range(14):
        deg = len(u) - 1
        du = [u[i] * i for i in range(1, deg + 1)] + [0]  # derivative, index = power
        new = [mp.mpf(0)] * (deg + 4)
        # t^2 (1 - t^2) / 2 * u'
        for i, c in enumerate(du[:deg]):
            new[i + 2] += c / 2
            new[i + 4] -= c / 2
        # 1/8 int (1 - 5 s^2) u
        for i, c in enumerate(u):
            new[i + 1] += c / 8 / (i + 1)
            new[i + 3] -= 5 * c / 8 / (i + 3)
        u = new
        kk = k + 1
        out.extend(u[p] for p in range(3 * kk, kk - 1, -2))
    return out


def airy_ab():
    ar, br = [], []
    for k in range(14):
        ck = mp.gamma(3 * k + mp.mpf(1) / 2) / (mp.mpf(54) ** k * mp.factorial(k) *
                                               mp.gamma(k + mp.mpf(1) / 2))
        dk = -(6 * k + 1) / mp.mpf(6 * k - 1) * ck
        f = (mp.mpf(3) / 2) ** k
        ar.append(ck * f)
        br.append(dk * f)
    return ar, br


def series_pow(f, alpha, n):
    """Coefficients 0..n-1 of f(w)^alpha for a power series f with f[0] > 0."""
    g = [f[0] ** alpha] + [mp.mpf(0)] * (n - 1)
    for k in range(1, n):
        acc = mp.mpf(0)
        for j in range(1, k + 1):
            acc += (alpha * j - (k - j)) * f[j] * g[k - j]
        g[k] = acc / (k * f[0])
    return g


def debye_polys():
    """u_k(t) for k = 0..13 as coefficient lists by power."""
    u = [[mp.mpf(1)]]
    for k in range(13):
        prev = u[-1]
        deg = len(prev) - 1
        new = [mp.mpf(0)] * (deg + 4)
        for i in range(1, deg + 1):
            c = prev[i] * i
            new[i + 1] += c / 2
            new[i + 3] -= c / 2
        for i, c in enumerate(prev):
            new[i + 1] += c / 8 / (i + 1)
            new[i + 3] -= 5 * c / 8 / (i + 3)
        u.append(new)
    return u


def uniform_tables():
    """GAMA: zeta / (1 - z^2) as a series in w = 1 - z^2; ALFA, BETA: the
    coefficient functions A_1..A_6 and B_0..B_6 of the uniform Airy-type
    expansion as series in w, 30 terms each, by Cauchy integrals on |w| = 1/2."""
    nterms = 30
    h = [3 / mp.mpf(2 * j + 3) for j in range(nterms)]
    gama = series_pow([c / 2 for c in h], mp.mpf(2) / 3, nterms)
    u = debye_polys()
    ua = [mp.mpf(1)]  # Airy coefficients u_k and v_k
    for k in range(1, 14):
        ua.append(ua[-1] * (6 * k - 5) * (6 * k - 3) * (6 * k - 1) / ((2 * k - 1) * 216 * k))
    va = [-(6 * k + 1) / mp.mpf(6 * k - 1) * ua[k] for k in range(14)]

    def poly(c, t):
        return sum(ck * t ** i for i, ck in enumerate(c))

    def ab(w):
        s = mp.sqrt(w)
        hs = 3 * (mp.atanh(s) - s) / s ** 3  # h(w) summed in closed form
        rz = s * (hs / 2) ** (mp.mpf(1) / 3)  # zeta^(1/2)
        z32 = s ** 3 * hs / 2                 # zeta^(3/2)
        t = 1 / s
        a = []
        for k in range(1, 7):
            a.append(sum((mp.mpf(3) / 2) ** j * va[j] * z32 ** (-j) * poly(u[2 * k - j], t)
                         for j in range(2 * k + 1)))
        b = []
        for k in range(0, 7):
            b.append(-1 / rz * sum((mp.mpf(3) / 2) ** j * ua[j] * z32 ** (-j) *
                                   poly(u[2 * k - j + 1], t) for j in range(2 * k + 2)))
        return a, b

    npts = 256
    r = mp.mpf(1) / 2
    acc_a = [[mp.mpc(0)] * nterms for _ in range(6)]
    acc_b = [[mp.mpc(0)] * nterms for _ in range(7)]
    for j in range(npts):
        e = mp.expjpi(2 * mp.mpf(j) / npts)
        a, b = ab(r * e)
        for n in range(nterms):
            f = e ** (-n)
            for k in range(6):
                acc_a[k][n] += a[k] * f
            for k in range(7):
                acc_b[k][n] += b[k] * f
    alfa = [(acc_a[k][n] / npts / r ** n).real for k in range(6) for n in range(nterms)]
    beta = [(acc_b[k][n] / npts / r ** n).real for k in range(7) for n in range(nterms)]
    return gama, alfa, beta


def main():
    ar, br = airy_ab()
    print("// numlib/complex_bessel_tables.inc — coefficient tables of the complex")
    print("// Bessel function unit. Generated by scripts/gen_complex_bessel_tables.py;")
    print("// do not edit by hand.")
    print(table("GLN", gln(), "ln Gamma(k), k = 1..100"))
    print(table("CF", cf(), "Stirling series coefficients B(2k) / (2k (2k - 1)), k = 1..22"))
    print(table("CC", cc(), "coefficients of z^2, z^4, ..., z^16 of 1/Gamma(z)"))
    print(table("C", debye(), "Debye polynomials u0..u14, highest power first"))
    print(table("AR", ar, "Airy expansion c(k) (3/2)^k, k = 0..13"))
    print(table("BR", br, "Airy expansion d(k) (3/2)^k, k = 0..13"))
    gama, alfa, beta = uniform_tables()
    print(table("GAMA", gama, "zeta / (1 - z^2) in powers of 1 - z^2"))
    print(table("ALFA", alfa, "A_1..A_6 of the uniform expansion in powers of 1 - z^2"))
    print(table("BETA", beta, "B_0..B_6 of the uniform expansion in powers of 1 - z^2"))
    print(table("CON", [1 / mp.sqrt(2 * mp.pi), mp.sqrt(mp.pi / 2)], "1/sqrt(2 pi), sqrt(pi/2)"))


if __name__ == "__main__":
    main()
