"""A small JBIG2 encoder (ITU-T T.88, embedded organisation) used only to
make test files for the JBIG2 decoder.

Bitmaps are numpy uint8 arrays of shape (height, width) with 1 for black
and 0 for white. Everything is arithmetic-coded (MQ coder of T.88 Annex E)
except the generic region that wraps a ready-made Group 4 stream.

The encoder knows the whole bitmap in advance, so the context of every
pixel is computed at once with numpy; only the MQ coding runs pixel by
pixel.
"""

import struct

import numpy as np

# T.88 Table E.1: (Qe, NMPS, NLPS, SWITCH) for the 47 probability states.
QE_TABLE = (
    (0x5601, 1, 1, 1), (0x3401, 2, 6, 0), (0x1801, 3, 9, 0),
    (0x0AC1, 4, 12, 0), (0x0521, 5, 29, 0), (0x0221, 38, 33, 0),
    (0x5601, 7, 6, 1), (0x5401, 8, 14, 0), (0x4801, 9, 14, 0),
    (0x3801, 10, 14, 0), (0x3001, 11, 17, 0), (0x2401, 12, 18, 0),
    (0x1C01, 13, 20, 0), (0x1601, 29, 21, 0), (0x5601, 15, 14, 1),
    (0x5401, 16, 14, 0), (0x5101, 17, 15, 0), (0x4801, 18, 16, 0),
    (0x3801, 19, 17, 0), (0x3401, 20, 18, 0), (0x3001, 21, 19, 0),
    (0x2801, 22, 19, 0), (0x2401, 23, 20, 0), (0x2201, 24, 21, 0),
    (0x1C01, 25, 22, 0), (0x1801, 26, 23, 0), (0x1601, 27, 24, 0),
    (0x1401, 28, 25, 0), (0x1201, 29, 26, 0), (0x1101, 30, 27, 0),
    (0x0AC1, 31, 28, 0), (0x09C1, 32, 29, 0), (0x08A1, 33, 30, 0),
    (0x0521, 34, 31, 0), (0x0441, 35, 32, 0), (0x02A1, 36, 33, 0),
    (0x0221, 37, 34, 0), (0x0141, 38, 35, 0), (0x0111, 39, 36, 0),
    (0x0085, 40, 37, 0), (0x0049, 41, 38, 0), (0x0025, 42, 39, 0),
    (0x0015, 43, 40, 0), (0x0009, 44, 41, 0), (0x0005, 45, 42, 0),
    (0x0001, 45, 43, 0), (0x5601, 46, 46, 0),
)
_QE = [row[0] for row in QE_TABLE]
_NMPS = [row[1] for row in QE_TABLE]
_NLPS = [row[2] for row in QE_TABLE]
_SWITCH = [row[3] for row in QE_TABLE]


class Contexts:
    """A context table: state index and MPS per context, all (0, 0)."""

    def __init__(self, size):
        self.index = bytearray(size)
        self.mps = bytearray(size)


class MqEncoder:
    """The MQ encoder of T.88 Annex E.2 (INITENC, ENCODE, RENORME, BYTEOUT,
    FLUSH)."""

    def __init__(self):
        self.a = 0x8000
        self.c = 0
        self.ct = 12
        # B starts as the byte before the buffer; it is never written out.
        self.b = 0
        self.started = False
        self.out = bytearray()

    def _byteout(self):
        if self.b == 0xFF:
            self._emit()
            self.b = self.c >> 20
            self.c &= 0xFFFFF
            self.ct = 7
        elif self.c < 0x8000000:
            self._emit()
            self.b = self.c >> 19
            self.c &= 0x7FFFF
            self.ct = 8
        else:
            self.b += 1
            if self.b == 0xFF:
                self.c &= 0x7FFFFFF
                self._emit()
                self.b = self.c >> 20
                self.c &= 0xFFFFF
                self.ct = 7
            else:
                # The carry has gone into B; drop it from C.
                self._emit()
                self.b = (self.c >> 19) & 0xFF
                self.c &= 0x7FFFF
                self.ct = 8

    def _emit(self):
        if self.started:
            self.out.append(self.b)
        self.started = True

    def encode(self, ctx, cx, d):
        i = ctx.index[cx]
        qe = _QE[i]
        a = self.a - qe
        if d == ctx.mps[cx]:
            # CODEMPS
            if a & 0x8000:
                self.a = a
                self.c += qe
                return
            if a < qe:
                a = qe
            else:
                self.c += qe
            ctx.index[cx] = _NMPS[i]
        else:
            # CODELPS
            if a < qe:
                self.c += qe
            else:
                a = qe
            if _SWITCH[i]:
                ctx.mps[cx] = 1 - ctx.mps[cx]
            ctx.index[cx] = _NLPS[i]
        # RENORME
        c = self.c
        ct = self.ct
        while True:
            a <<= 1
            c <<= 1
            ct -= 1
            if ct == 0:
                self.c = c
                self._byteout()
                c = self.c
                ct = self.ct
            if a & 0x8000:
                break
        self.a = a
        self.c = c
        self.ct = ct

    def flush(self):
        """FLUSH with SETBITS, then the 0xFF 0xAC end marker."""
        tempc = self.c + self.a
        self.c |= 0xFFFF
        if self.c >= tempc:
            self.c -= 0x8000
        self.c <<= self.ct
        self._byteout()
        self.c <<= self.ct
        self._byteout()
        # A final 0xFF is left out: the marker below starts with one.
        if self.b != 0xFF:
            self._emit()
        self.out += b"\xff\xac"
        return bytes(self.out)


# ---------------------------------------------------------------- integers

# Integer decoders in the order of their context tables.
IA_NAMES = ("IADH", "IADW", "IAEX", "IAFS", "IAIT", "IARDW", "IARDH",
            "IARDX", "IARDY", "IARI", "IADT", "IAAI", "IADS")

# T.88 Table A.1: (prefix bits, value bit count, offset) by range.
_IA_RANGES = (
    ((0,), 2, 0),
    ((1, 0), 4, 4),
    ((1, 1, 0), 6, 20),
    ((1, 1, 1, 0), 8, 84),
    ((1, 1, 1, 1, 0), 12, 340),
    ((1, 1, 1, 1, 1), 32, 4436),
)

OOB = None


class IntegerEncoders:
    """The thirteen 512-context tables of the IAx integer coders (A.2)."""

    def __init__(self):
        self.tables = {name: Contexts(512) for name in IA_NAMES}

    def encode(self, mq, name, value):
        ctx = self.tables[name]
        prev = 1

        def bit(d):
            nonlocal prev
            mq.encode(ctx, prev, d)
            if prev < 256:
                prev = (prev << 1) | d
            else:
                prev = (((prev << 1) | d) & 511) | 256

        if value is OOB:
            sign, magnitude = 1, 0
        else:
            sign, magnitude = (1, -value) if value < 0 else (0, value)
            if value == 0:
                sign = 0
        for prefix, nbits, offset in _IA_RANGES:
            limit = offset + (1 << nbits)
            if magnitude < limit or nbits == 32:
                break
        if magnitude - offset >= (1 << nbits):
            raise ValueError("integer out of range: %r" % value)
        bit(sign)
        for p in prefix:
            bit(p)
        v = magnitude - offset
        for k in range(nbits - 1, -1, -1):
            bit((v >> k) & 1)


def encode_symbol_id(mq, ctx, codelen, value):
    """IAID (A.3): codelen bits, most significant first."""
    prev = 1
    for k in range(codelen - 1, -1, -1):
        d = (value >> k) & 1
        mq.encode(ctx, prev, d)
        prev = (prev << 1) | d


# ---------------------------------------------------------------- generic

# Fixed template pixels of T.88 6.2.5.3 as (context bit, dx, dy); the
# adaptive pixels are listed separately with their bits, in the order A1..A4.
GENERIC_TEMPLATES = {
    0: ([(0, -1, 0), (1, -2, 0), (2, -3, 0), (3, -4, 0), (5, 2, -1),
         (6, 1, -1), (7, 0, -1), (8, -1, -1), (9, -2, -1), (12, 1, -2),
         (13, 0, -2), (14, -1, -2)], [4, 10, 11, 15], 16),
    1: ([(0, -1, 0), (1, -2, 0), (2, -3, 0), (4, 2, -1), (5, 1, -1),
         (6, 0, -1), (7, -1, -1), (8, -2, -1), (9, 2, -2), (10, 1, -2),
         (11, 0, -2), (12, -1, -2)], [3], 13),
    2: ([(0, -1, 0), (1, -2, 0), (3, 1, -1), (4, 0, -1), (5, -1, -1),
         (6, -2, -1), (7, 1, -2), (8, 0, -2), (9, -1, -2)], [2], 10),
    3: ([(0, -1, 0), (1, -2, 0), (2, -3, 0), (3, -4, 0), (5, 1, -1),
         (6, 0, -1), (7, -1, -1), (8, -2, -1), (9, -3, -1)], [4], 10),
}

NOMINAL_AT = {
    0: [(3, -1), (-3, -1), (2, -2), (-2, -2)],
    1: [(3, -1)],
    2: [(2, -1)],
    3: [(2, -1)],
}

TPGDON_CONTEXT = {0: 0x9B25, 1: 0x0795, 2: 0x00E5, 3: 0x0195}


def shifted(bitmap, dx, dy):
    """Array S with S[y, x] = bitmap[y + dy, x + dx], 0 outside."""
    h, w = bitmap.shape
    out = np.zeros((h, w), dtype=np.int64)
    ys0, ys1 = max(0, -dy), min(h, h - dy)
    xs0, xs1 = max(0, -dx), min(w, w - dx)
    if ys0 < ys1 and xs0 < xs1:
        out[ys0:ys1, xs0:xs1] = bitmap[ys0 + dy:ys1 + dy, xs0 + dx:xs1 + dx]
    return out


def generic_contexts(bitmap, template, at):
    """The context value of every pixel (T.88 6.2.5.3)."""
    fixed, at_bits, _ = GENERIC_TEMPLATES[template]
    if len(at) != len(at_bits):
        raise ValueError("wrong number of adaptive pixels")
    for dx, dy in at:
        if dy > 0 or (dy == 0 and dx >= 0):
            raise ValueError("adaptive pixel not yet decoded: %r" % ((dx, dy),))
    ctx = np.zeros(bitmap.shape, dtype=np.int64)
    for bit, dx, dy in fixed:
        ctx |= shifted(bitmap, dx, dy) << bit
    for bit, (dx, dy) in zip(at_bits, at):
        ctx |= shifted(bitmap, dx, dy) << bit
    return ctx


def encode_generic_pixels(mq, ctx, bitmap, template, at, tpgdon=False):
    """Codes a bitmap by the generic region procedure into an open MQ
    encoder with the given context table (so symbol dictionaries can share
    one table across symbols)."""
    contexts = generic_contexts(bitmap, template, at).tolist()
    rows = bitmap.tolist()
    h = len(rows)
    ltp = 0
    sltp_cx = TPGDON_CONTEXT[template]
    encode = mq.encode
    for y in range(h):
        if tpgdon:
            prev = rows[y - 1] if y > 0 else [0] * len(rows[y])
            typical = 1 if rows[y] == prev else 0
            encode(ctx, sltp_cx, typical ^ ltp)
            ltp = typical
            if ltp:
                continue
        for d, cx in zip(rows[y], contexts[y]):
            encode(ctx, cx, d)


def encode_generic_region(bitmap, template=0, at=None, tpgdon=False):
    """Arithmetic-coded data of a generic region (after its header)."""
    if at is None:
        at = NOMINAL_AT[template]
    mq = MqEncoder()
    ctx = Contexts(1 << GENERIC_TEMPLATES[template][2])
    encode_generic_pixels(mq, ctx, bitmap, template, at, tpgdon)
    return mq.flush()


# ---------------------------------------------------------------- refinement

# (context bit, dx, dy) in the bitmap being coded (C) and in the reference
# (R); None marks the adaptive pixel's bit.
REFINEMENT_TEMPLATES = {
    0: ([(11, 0, -1), (10, 1, -1), (9, -1, 0)],
        [(8, -1, 1), (7, 0, -1), (6, 1, -1), (5, -1, 0), (4, 0, 0),
         (3, 1, 0), (1, 0, 1), (0, 1, 1)], 13),
    1: ([(9, -1, -1), (8, 0, -1), (7, 1, -1), (6, -1, 0)],
        [(5, 0, -1), (4, -1, 0), (3, 0, 0), (2, 1, 0), (1, 0, 1),
         (0, 1, 1)], 10),
}

REFINEMENT_NOMINAL_AT = [(-1, -1), (-1, -1)]
TPGRON_CONTEXT = {0: 0x0010, 1: 0x0008}


def reference_view(reference, shape, rdx, rdy):
    """Reference pixel (x - rdx, y - rdy) for every (x, y) of a bitmap of the
    given shape, 0 outside the reference."""
    h, w = shape
    rh, rw = reference.shape
    pad = np.zeros((h + 2, w + 2), dtype=np.int64)
    # pad[y + 1, x + 1] = reference[y - rdy, x - rdx]
    for y in range(-1, h + 1):
        ry = y - rdy
        if 0 <= ry < rh:
            x0 = max(-1, rdx)
            x1 = min(w + 1, rw + rdx)
            if x0 < x1:
                pad[y + 1, x0 + 1:x1 + 1] = reference[ry, x0 - rdx:x1 - rdx]
    return pad


def refinement_contexts(bitmap, reference, template, at, rdx, rdy):
    h, w = bitmap.shape
    cur, ref, _ = REFINEMENT_TEMPLATES[template]
    pad = reference_view(reference, (h, w), rdx, rdy)

    def r(dx, dy):
        if not (-1 <= dx <= 1 and -1 <= dy <= 1):
            return _far_reference(reference, (h, w), rdx - dx, rdy - dy)
        return pad[1 + dy:1 + dy + h, 1 + dx:1 + dx + w]

    ctx = np.zeros((h, w), dtype=np.int64)
    for bit, dx, dy in cur:
        ctx |= shifted(bitmap, dx, dy) << bit
    for bit, dx, dy in ref:
        ctx |= r(dx, dy) << bit
    if template == 0:
        (a1x, a1y), (a2x, a2y) = at
        if a1y > 0 or (a1y == 0 and a1x >= 0):
            raise ValueError("adaptive pixel not yet decoded")
        ctx |= shifted(bitmap, a1x, a1y) << 12
        ctx |= r(a2x, a2y) << 2
    return ctx, pad


def _far_reference(reference, shape, rdx, rdy):
    return reference_view(reference, shape, rdx, rdy)[1:-1, 1:-1]


def encode_refinement_pixels(mq, ctx, bitmap, reference, template, at,
                             rdx, rdy, tpgron=False):
    h, w = bitmap.shape
    contexts, pad = refinement_contexts(bitmap, reference, template, at,
                                        rdx, rdy)
    encode = mq.encode
    rows = bitmap.tolist()
    crows = contexts.tolist()
    if tpgron:
        # Neighbourhood sum of the 3x3 reference pixels around each pixel.
        s = np.zeros((h, w), dtype=np.int64)
        for dy in (-1, 0, 1):
            for dx in (-1, 0, 1):
                s += pad[1 + dy:1 + dy + h, 1 + dx:1 + dx + w]
        uniform = ((s == 0) | (s == 9)).tolist()
        centre = pad[1:1 + h, 1:1 + w].tolist()
    ltp = 0
    for y in range(h):
        if tpgron:
            typical = 1
            for x in range(w):
                if uniform[y][x] and rows[y][x] != centre[y][x]:
                    typical = 0
                    break
            encode(ctx, TPGRON_CONTEXT[template], typical ^ ltp)
            ltp = typical
        for x in range(w):
            if ltp and uniform[y][x]:
                continue
            encode(ctx, crows[y][x], rows[y][x])


def encode_refinement_region(bitmap, reference, template=0, at=None,
                             tpgron=False, rdx=0, rdy=0):
    if at is None:
        at = REFINEMENT_NOMINAL_AT
    mq = MqEncoder()
    ctx = Contexts(1 << REFINEMENT_TEMPLATES[template][2])
    encode_refinement_pixels(mq, ctx, bitmap, reference, template, at,
                             rdx, rdy, tpgron)
    return mq.flush()


# ---------------------------------------------------------------- segments

PAGE_INFORMATION = 48
END_OF_PAGE = 49
SYMBOL_DICTIONARY = 0
IMMEDIATE_TEXT_REGION = 6
PATTERN_DICTIONARY = 16
IMMEDIATE_HALFTONE_REGION = 22
INTERMEDIATE_GENERIC_REGION = 36
IMMEDIATE_GENERIC_REGION = 38
IMMEDIATE_LOSSLESS_GENERIC_REGION = 39
IMMEDIATE_REFINEMENT_REGION = 42

OP_OR, OP_AND, OP_XOR, OP_XNOR, OP_REPLACE = range(5)


def segment(number, seg_type, data, referred=(), page=1):
    """One segment header (T.88 7.2) followed by its data."""
    flags = seg_type
    if page > 255:
        flags |= 0x40
    out = struct.pack(">IB", number, flags)
    if len(referred) > 4:
        raise ValueError("long-form referred-to lists are not written")
    out += bytes([len(referred) << 5])
    size = ">B" if number <= 255 else ">H" if number <= 65535 else ">I"
    for r in referred:
        out += struct.pack(size, r)
    out += struct.pack(">I", page) if page > 255 else bytes([page])
    out += struct.pack(">I", len(data))
    return out + data


def page_information(width, height, default_pixel=0, default_op=OP_OR,
                     op_overridden=False):
    flags = 1  # eventually lossless
    if default_pixel:
        flags |= 4
    flags |= default_op << 3
    if op_overridden:
        flags |= 0x40
    return struct.pack(">IIIIBH", width, height, 0, 0, flags, 0)


def region_info(width, height, x=0, y=0, op=OP_OR):
    return struct.pack(">IIiiB", width, height, x, y, op)


def at_bytes(at):
    return b"".join(struct.pack(">bb", dx, dy) for dx, dy in at)


def generic_region_data(bitmap, x=0, y=0, op=OP_OR, template=0, at=None,
                        tpgdon=False):
    if at is None:
        at = NOMINAL_AT[template]
    h, w = bitmap.shape
    flags = (template << 1) | (8 if tpgdon else 0)
    return (region_info(w, h, x, y, op) + bytes([flags]) + at_bytes(at)
            + encode_generic_region(bitmap, template, at, tpgdon))


def mmr_generic_region_data(width, height, g4_data, x=0, y=0, op=OP_OR):
    return region_info(width, height, x, y, op) + bytes([1]) + g4_data


def refinement_region_data(bitmap, reference, x=0, y=0, op=OP_OR,
                           template=0, at=None, tpgron=False):
    if at is None:
        at = REFINEMENT_NOMINAL_AT
    h, w = bitmap.shape
    flags = template | (2 if tpgron else 0)
    head = region_info(w, h, x, y, op) + bytes([flags])
    if template == 0:
        head += at_bytes(at)
    return head + encode_refinement_region(bitmap, reference, template, at,
                                           tpgron)


# ---------------------------------------------------------------- symbols

def symbol_dictionary_data(symbols, template=0, at=None, num_input=0):
    """A symbol dictionary (SDREFAGG 0) that exports exactly its new symbols.

    Symbols are grouped in height classes by ascending height and coded in
    ascending width inside a class; the returned order is the order of the
    new symbols in the dictionary, as a list of indices into `symbols`."""
    if at is None:
        at = NOMINAL_AT[template]
    order = sorted(range(len(symbols)),
                   key=lambda i: (symbols[i].shape[0], symbols[i].shape[1]))
    flags = template << 10
    head = struct.pack(">H", flags) + at_bytes(at)
    head += struct.pack(">II", len(symbols), len(symbols))
    mq = MqEncoder()
    ia = IntegerEncoders()
    gctx = Contexts(1 << GENERIC_TEMPLATES[template][2])
    hcheight = 0
    k = 0
    while k < len(order):
        h = symbols[order[k]].shape[0]
        ia.encode(mq, "IADH", h - hcheight)
        hcheight = h
        width = 0
        while k < len(order) and symbols[order[k]].shape[0] == h:
            sym = symbols[order[k]]
            ia.encode(mq, "IADW", sym.shape[1] - width)
            width = sym.shape[1]
            encode_generic_pixels(mq, gctx, sym, template, at)
            k += 1
        ia.encode(mq, "IADW", OOB)
    # Export flags: the input symbols are not exported, the new ones are.
    ia.encode(mq, "IAEX", num_input)
    ia.encode(mq, "IAEX", len(symbols))
    return head + mq.flush(), order


class Instance:
    """A symbol instance of a text region: symbol id, its S and T reference
    position (S along the strip, T across it), and an optional refinement
    (the refined bitmap and its RDX, RDY)."""

    def __init__(self, symbol, s, t, refined=None, rdx=0, rdy=0):
        self.symbol = symbol
        self.s = s
        self.t = t
        self.refined = refined
        self.rdx = rdx
        self.rdy = rdy


def symbol_code_length(count):
    return max(1, (count - 1).bit_length()) if count > 1 else 1


def text_region_data(width, height, symbols, instances, x=0, y=0,
                     op=OP_OR, strips=1, refcorner=1, transposed=False,
                     dsoffset=0, combop=0, defpixel=0, refine=False,
                     rtemplate=0, rat=None, codelen=None,
                     shared_refinement_contexts=True):
    """A text region placing `instances` (list of Instance) of `symbols`.

    Each instance's (s, t) is the position the decoder derives: t is the T
    of its strip plus CURT, and s the value of CURS when it is placed. The
    instances must be sorted by strip then by s; the encoder derives the
    strip deltas, FIRSTS and IDS values from them."""
    if rat is None:
        rat = REFINEMENT_NOMINAL_AT
    logstrips = strips.bit_length() - 1
    if 1 << logstrips != strips:
        raise ValueError("strips must be a power of two")
    flags = (1 if False else 0) | (2 if refine else 0) | (logstrips << 2)
    flags |= refcorner << 4
    flags |= (0x40 if transposed else 0) | (combop << 7) | (defpixel << 9)
    flags |= (dsoffset & 0x1F) << 10
    flags |= (rtemplate << 15)
    head = region_info(width, height, x, y, op) + struct.pack(">H", flags)
    if refine and rtemplate == 0:
        head += at_bytes(rat)
    head += struct.pack(">I", len(instances))

    if codelen is None:
        codelen = symbol_code_length(len(symbols))
    mq = MqEncoder()
    ia = IntegerEncoders()
    idctx = Contexts(1 << max(codelen, 1))
    rctx = Contexts(1 << REFINEMENT_TEMPLATES[rtemplate][2])

    # Group instances into strips by the strip T (t rounded down to a
    # multiple of strips).
    groups = []
    for inst in instances:
        st = (inst.t // strips) * strips
        if groups and groups[-1][0] == st:
            groups[-1][1].append(inst)
        else:
            groups.append((st, [inst]))
    stript = 0
    ia.encode(mq, "IADT", 0)  # STRIPT starts at 0
    firsts = 0
    for st, group in groups:
        dt = st - stript
        if dt % strips:
            raise ValueError("strip T not a multiple of strips")
        ia.encode(mq, "IADT", dt // strips)
        stript = st
        curs = None
        for n, inst in enumerate(group):
            if n == 0:
                ia.encode(mq, "IAFS", inst.s - firsts)
                firsts = inst.s
            else:
                ia.encode(mq, "IADS", inst.s - curs - dsoffset)
            if strips > 1:
                ia.encode(mq, "IAIT", inst.t - st)
            encode_symbol_id(mq, idctx, codelen, inst.symbol)
            sym = symbols[inst.symbol]
            bitmap = sym
            if refine:
                if inst.refined is None:
                    ia.encode(mq, "IARI", 0)
                else:
                    ia.encode(mq, "IARI", 1)
                    bitmap = inst.refined
                    rdw = bitmap.shape[1] - sym.shape[1]
                    rdh = bitmap.shape[0] - sym.shape[0]
                    ia.encode(mq, "IARDW", rdw)
                    ia.encode(mq, "IARDH", rdh)
                    ia.encode(mq, "IARDX", inst.rdx)
                    ia.encode(mq, "IARDY", inst.rdy)
                    ctx = rctx if shared_refinement_contexts else Contexts(
                        1 << REFINEMENT_TEMPLATES[rtemplate][2])
                    encode_refinement_pixels(
                        mq, ctx, bitmap, sym, rtemplate, rat,
                        (rdw >> 1) + inst.rdx, (rdh >> 1) + inst.rdy)
            ext = bitmap.shape[0] if transposed else bitmap.shape[1]
            curs = inst.s + ext - 1
        ia.encode(mq, "IADS", OOB)
    return head + mq.flush()


def place_instance(region, bitmap, s, t, refcorner, transposed):
    """Where T.88 (6.4.5) puts an instance whose CURS is s and whose T is t:
    along S it always starts at s; across S the reference corner picks the
    edge at t. The bitmap is drawn unturned, OR-combined."""
    h, w = bitmap.shape
    top = refcorner in (1, 3)
    left = refcorner in (0, 1)
    if not transposed:
        x0 = s
        y0 = t if top else t - (h - 1)
    else:
        y0 = s
        x0 = t if left else t - (w - 1)
    paste(region, bitmap, x0, y0)


def paste(region, bitmap, x0, y0, op=OP_OR):
    rh, rw = region.shape
    h, w = bitmap.shape
    ys0, ys1 = max(0, y0), min(rh, y0 + h)
    xs0, xs1 = max(0, x0), min(rw, x0 + w)
    if ys0 >= ys1 or xs0 >= xs1:
        return
    dst = region[ys0:ys1, xs0:xs1]
    src = bitmap[ys0 - y0:ys1 - y0, xs0 - x0:xs1 - x0]
    if op == OP_OR:
        dst |= src
    elif op == OP_AND:
        dst &= src
    elif op == OP_XOR:
        dst ^= src
    elif op == OP_XNOR:
        dst[...] = 1 - (dst ^ src)
    else:
        dst[...] = src


# ---------------------------------------------------------------- halftone

def pattern_dictionary_data(patterns, template=0):
    """A pattern dictionary of equally sized patterns (list of arrays)."""
    ph, pw = patterns[0].shape
    collective = np.concatenate(patterns, axis=1)
    if template == 0:
        at = [(-pw, 0), (-3, -1), (2, -2), (-2, -2)]
    else:
        at = [(-pw, 0)]
    head = struct.pack(">BBBI", template << 1, pw, ph, len(patterns) - 1)
    return head + encode_generic_region(collective, template, at)


HALFTONE_AT = {0: [(3, -1), (-3, -1), (2, -2), (-2, -2)], 1: [(3, -1)],
               2: [(2, -1)], 3: [(2, -1)]}


def gray_planes(values, bpp):
    """The gray-coded bit planes of a grid of values, most significant
    first (T.88 C.5)."""
    gray = values ^ (values >> 1)
    return [((gray >> j) & 1).astype(np.uint8)
            for j in range(bpp - 1, -1, -1)]


def halftone_region_data(width, height, values, num_patterns, hrx, hry,
                         hgx=0, hgy=0, x=0, y=0, op=OP_OR, template=0,
                         combop=0, defpixel=0, fresh_plane_contexts=False,
                         bpp=None):
    """A halftone region over a grid of gray values (array HGH x HGW).

    The gray-scale planes are coded one after the other through one context
    table, as pdfimages reads them; fresh_plane_contexts starts each plane
    on a zeroed table instead."""
    hgh, hgw = values.shape
    if bpp is None:
        bpp = max(1, (num_patterns - 1).bit_length())
    flags = (template << 1) | (combop << 4) | (defpixel << 7)
    head = region_info(width, height, x, y, op) + bytes([flags])
    head += struct.pack(">IIiiHH", hgw, hgh, hgx, hgy, hrx, hry)
    mq = MqEncoder()
    size = 1 << GENERIC_TEMPLATES[template][2]
    ctx = Contexts(size)
    for plane in gray_planes(values, bpp):
        if fresh_plane_contexts:
            ctx = Contexts(size)
        encode_generic_pixels(mq, ctx, plane, template,
                              HALFTONE_AT[template])
    return head + mq.flush()


def render_halftone(width, height, values, patterns, hrx, hry, hgx=0,
                    hgy=0, defpixel=0, combop=OP_OR):
    region = np.full((height, width), defpixel, dtype=np.uint8)
    hgh, hgw = values.shape
    for mg in range(hgh):
        for ng in range(hgw):
            px = (hgx + mg * hry + ng * hrx) >> 8
            py = (hgy + mg * hrx - ng * hry) >> 8
            paste(region, patterns[values[mg, ng]], px, py, combop)
    return region


# ---------------------------------------------------------------- files

def pbm_bytes(bitmap):
    """Binary PBM (P4) of a bitmap, 1 = black."""
    h, w = bitmap.shape
    packed = np.packbits(bitmap.astype(np.uint8), axis=1)
    return b"P4\n%d %d\n" % (w, h) + packed.tobytes()


def read_pbm(data):
    """Reads a P4 or P1 PBM into a bitmap (1 = black)."""
    tokens = []
    pos = 0
    while len(tokens) < 3:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            while data[pos:pos + 1] not in (b"\n", b""):
                pos += 1
            continue
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        tokens.append(data[start:pos])
    pos += 1
    magic, w, h = tokens[0], int(tokens[1]), int(tokens[2])
    if magic != b"P4":
        raise ValueError("only binary PBM is read")
    row = (w + 7) // 8
    raw = np.frombuffer(data[pos:pos + row * h], dtype=np.uint8)
    return np.unpackbits(raw.reshape(h, row), axis=1)[:, :w].copy()


def jbig2_pdf(path, width, height, page_data, globals_data=None):
    """Writes a one-page PDF whose only image is the JBIG2 stream; returns
    the object number of the image XObject."""
    import pikepdf

    pdf = pikepdf.new()
    parms = None
    if globals_data is not None:
        glob = pdf.make_stream(globals_data)
        parms = pikepdf.Dictionary(JBIG2Globals=glob)
    image = pdf.make_stream(page_data)
    image.Type = pikepdf.Name.XObject
    image.Subtype = pikepdf.Name.Image
    image.Width = width
    image.Height = height
    image.BitsPerComponent = 1
    image.ColorSpace = pikepdf.Name.DeviceGray
    image.Filter = pikepdf.Name.JBIG2Decode
    if parms is not None:
        image.DecodeParms = parms
    content = b"q %d 0 0 %d 0 0 cm /Im0 Do Q" % (width, height)
    page = pikepdf.Page(pikepdf.Dictionary(
        Type=pikepdf.Name.Page,
        MediaBox=[0, 0, width, height],
        Resources=pikepdf.Dictionary(
            XObject=pikepdf.Dictionary(Im0=image)),
        Contents=pdf.make_stream(content)))
    pdf.pages.append(page)
    pdf.save(path, compress_streams=False, object_stream_mode=(
        pikepdf.ObjectStreamMode.disable), static_id=True)
    with pikepdf.open(path) as check:
        return check.pages[0].Resources.XObject.Im0.objgen[0]


def pdfimages_bitmap(pdf_path):
    """Decodes the PDF's one image with pdfimages; returns a bitmap with
    1 for black, or None when pdfimages wrote nothing usable."""
    import glob
    import os
    import subprocess
    import tempfile

    with tempfile.TemporaryDirectory() as tmp:
        root = os.path.join(tmp, "img")
        subprocess.run(["pdfimages", "-png", pdf_path, root],
                       check=True, stderr=subprocess.PIPE)
        files = sorted(glob.glob(root + "*"))
        if len(files) != 1:
            return None
        from PIL import Image
        with Image.open(files[0]) as im:
            gray = np.asarray(im.convert("L"))
        return (gray < 128).astype(np.uint8)


# ---------------------------------------------------------------- components

def connected_components(bitmap):
    """The 8-connected black components of a bitmap, in raster order of
    their first pixel, as (x0, y0, bitmap of the component alone within its
    bounding box)."""
    h, w = bitmap.shape
    parent = []

    def find(a):
        while parent[a] != a:
            parent[a] = parent[parent[a]]
            a = parent[a]
        return a

    runs_by_row = []
    padded = np.zeros((h, w + 2), dtype=np.int8)
    padded[:, 1:-1] = bitmap
    edges = np.diff(padded, axis=1)
    prev = []
    for y in range(h):
        starts = np.flatnonzero(edges[y] == 1).tolist()
        ends = np.flatnonzero(edges[y] == -1).tolist()
        row = []
        j = 0
        for x0, x1 in zip(starts, ends):  # run covers x0 .. x1 - 1
            label = len(parent)
            parent.append(label)
            # Runs of the row above touching [x0 - 1, x1] join this one.
            while j < len(prev) and prev[j][1] < x0:
                j += 1
            k = j
            while k < len(prev) and prev[k][0] <= x1:
                ra, rb = find(prev[k][2]), find(label)
                if ra != rb:
                    parent[max(ra, rb)] = min(ra, rb)
                k += 1
            row.append((x0, x1, label))
        runs_by_row.append(row)
        prev = row

    boxes = {}
    for y, row in enumerate(runs_by_row):
        for x0, x1, label in row:
            root = find(label)
            box = boxes.get(root)
            if box is None:
                boxes[root] = [x0, y, x1, y, [(y, x0, x1)]]
            else:
                box[0] = min(box[0], x0)
                box[2] = max(box[2], x1)
                box[3] = y
                box[4].append((y, x0, x1))
    out = []
    for root in sorted(boxes):
        x0, y0, x1, y1, runs = boxes[root]
        comp = np.zeros((y1 - y0 + 1, x1 - x0), dtype=np.uint8)
        for y, a, b in runs:
            comp[y - y0, a - x0:b - x0] = 1
        out.append((x0, y0, comp))
    return out
