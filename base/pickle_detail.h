// Opcodes and bounds of the pickle codec, shared by its writer (base/pickle.cpp) and its reader
// (base/pickle_read.cpp). Nothing outside the codec includes this.
#pragma once

#include <cstddef>

namespace pickle::detail {

enum Op : unsigned char {
    MARK = '(',
    STOP = '.',
    POP = '0',
    POP_MARK = '1',
    DUP = '2',
    FLOAT = 'F',
    INT = 'I',
    BININT = 'J',
    BININT1 = 'K',
    LONG = 'L',
    BININT2 = 'M',
    NONE = 'N',
    PERSID = 'P',
    BINPERSID = 'Q',
    REDUCE = 'R',
    STRING = 'S',
    BINSTRING = 'T',
    SHORT_BINSTRING = 'U',
    UNICODE = 'V',
    BINUNICODE = 'X',
    APPEND = 'a',
    BUILD = 'b',
    GLOBAL = 'c',
    DICT = 'd',
    EMPTY_DICT = '}',
    APPENDS = 'e',
    GET = 'g',
    BINGET = 'h',
    INST = 'i',
    LONG_BINGET = 'j',
    LIST = 'l',
    EMPTY_LIST = ']',
    OBJ = 'o',
    PUT = 'p',
    BINPUT = 'q',
    LONG_BINPUT = 'r',
    SETITEM = 's',
    TUPLE = 't',
    EMPTY_TUPLE = ')',
    SETITEMS = 'u',
    BINFLOAT = 'G',
    PROTO = 0x80,
    NEWOBJ = 0x81,
    EXT1 = 0x82,
    EXT2 = 0x83,
    EXT4 = 0x84,
    TUPLE1 = 0x85,
    TUPLE2 = 0x86,
    TUPLE3 = 0x87,
    NEWTRUE = 0x88,
    NEWFALSE = 0x89,
    LONG1 = 0x8a,
    LONG4 = 0x8b,
    BINBYTES = 'B',
    SHORT_BINBYTES = 'C',
    SHORT_BINUNICODE = 0x8c,
    BINUNICODE8 = 0x8d,
    BINBYTES8 = 0x8e,
    EMPTY_SET = 0x8f,
    ADDITEMS = 0x90,
    FROZENSET = 0x91,
    NEWOBJ_EX = 0x92,
    STACK_GLOBAL = 0x93,
    MEMOIZE = 0x94,
    FRAME = 0x95,
    BYTEARRAY8 = 0x96,
    NEXT_BUFFER = 0x97,
    READONLY_BUFFER = 0x98,
};

// CPython's pickler: frames of about 64 KiB, batches of 1000 items, payloads of 64 KiB and more written
// outside any frame, and a frame too small to be worth its 9-byte header left unframed.
constexpr size_t frame_target = 64 * 1024;
constexpr size_t frame_min = 4;
constexpr size_t frame_header = 9;
constexpr size_t batch = 1000;

// Reader bounds: a save game is a few megabytes at most.
constexpr size_t max_input = 64u << 20;
constexpr size_t max_stack = 1u << 22;
constexpr size_t max_memo = 1u << 22;
constexpr size_t max_cells = 1u << 24;  // container elements and stack entries made in all
// What the value grows to once every shared reference is written out in full, as a copy into JSON
// or a walk over it does: a few hundred bytes of references to references can otherwise stand for
// gigabytes. Counted as value_cost per value plus the bytes of every text.
constexpr size_t max_expanded = 64u << 20;
constexpr size_t value_cost = 16;
// Containers nested deeper than this are refused both ways; Python's own recursion limit stops it
// at about the same depth.
constexpr int max_depth = 1000;

}  // namespace pickle::detail
