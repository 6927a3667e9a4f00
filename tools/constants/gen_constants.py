#!/usr/bin/env python3
# Generates the scrambled key fragments and the enciphered constant tables of rezFunc.cpp.
import base64, random, secrets, string, subprocess, struct

rng = random.Random(secrets.randbits(64))
ALPHA = string.ascii_letters + string.digits + "#$%&*+-.:;<=>?@^_~!"

def rnd_text(n):
    return "".join(rng.choice(ALPHA) for _ in range(n))

def aes_ecb(key, data):
    return subprocess.run(["openssl", "enc", "-e", "-aes-256-ecb", "-nopad", "-K", key.hex()],
                          input=data, capture_output=True, check=True).stdout

def cifra_texto(text, key):
    plain = text.encode("cp1252")
    k = key.encode("cp1252")[:32].ljust(32, b"\0")
    out = struct.pack("<I", len(plain))
    if plain:
        padded = plain + b"\0" * ((16 - len(plain) % 16) % 16)
        out += aes_ecb(k, padded)
    b = base64.b64encode(out).decode()
    return "".join(b[i:i + 64] + "\r\n" for i in range(0, len(b), 64))

def xor_scramble(text, key):
    t = text.encode("utf-8"); k = key.encode("utf-8")
    return base64.b64encode(bytes(c ^ k[i % len(k)] for i, c in enumerate(t))).decode()

def split_lengths(total, n):
    cuts = sorted(rng.sample(range(1, total), n - 1))
    return [b - a for a, b in zip([0] + cuts, cuts + [total])]

def split(text, n):
    out, pos = [], 0
    for l in split_lengths(len(text), n):
        out.append(text[pos:pos + l]); pos += l
    return out

USER_KEY = "Tolvar#Usuarios@2026!Llave-PdV.k"
CONN_KEY = rnd_text(32)
MASTER = rnd_text(16)          # key under which the intermediate key is scrambled
INTER = rnd_text(24)           # intermediate key
CONST_KEY = rnd_text(32)       # key of the stored constants

master_hex = MASTER.encode().hex().upper()
master_fragments = split(master_hex, 15)
order = list(range(15)); rng.shuffle(order)  # stored position of fragment i is order[i]
stored = [None] * 15
for i, p in enumerate(master_fragments):
    stored[order[i]] = p

inter_scr = xor_scramble(INTER, MASTER)
inter_fragments = split(inter_scr, 7)
user_fragments = split(xor_scramble(USER_KEY, INTER), 2)
conn_fragments = split(xor_scramble(CONN_KEY, INTER), 2)

def cpp_str(s):
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'

print("// master fragments (stored order) and the order they are joined in")
print("constexpr const char* kPiezasMaestra[15] = {" + ", ".join(cpp_str(s) for s in stored) + "};")
print("constexpr int kOrdenMaestra[15] = {" + ", ".join(str(o) for o in order) + "};")
for i, p in enumerate(inter_fragments):
    print(f"constexpr const char* kIntermedia{i + 1} = {cpp_str(p)};")
print(f"constexpr const char* kUsuarios1 = {cpp_str(user_fragments[0])};")
print(f"constexpr const char* kUsuarios2 = {cpp_str(user_fragments[1])};")
print(f"constexpr const char* kConexion1 = {cpp_str(conn_fragments[0])};")
print(f"constexpr const char* kConexion2 = {cpp_str(conn_fragments[1])};")

def hex_table(name, hexstr, fragments):
    items = [(p, i) for i, p in enumerate(fragments)]
    rng.shuffle(items)
    body = ", ".join("{QStringLiteral(%s), %d}" % (cpp_str(p), i) for p, i in items)
    print(f"// {name}: last index {len(fragments) - 1}")
    print(f"static const rezTypes::THexItem {name}[] = {{{body}}};")

ck_hex = CONST_KEY.encode().hex().upper()
hex_table("kLlaveConstantes", ck_hex, [ck_hex[i:i + 2] for i in range(0, 64, 2)])
for name, value in [("kServidorBD", "localhost"), ("kUsuarioBD", "SYSDBA"), ("kContraBD", ""),
                    ("kPuertoBD", "3050"), ("kArchivoBD", "base/ventas.fdb"),
                    ("kUrlServicio", "https://servicios.tolvar.invalid/api/")]:
    h = cifra_texto(value, CONST_KEY).encode().hex().upper()
    n = max(2, len(h) // 10)
    hex_table(name, h, split(h, n))

import sys
print("// check:", file=sys.stderr)
print("CONN_KEY", CONN_KEY, "MASTER", MASTER, "INTER", INTER, "CONST_KEY", CONST_KEY, file=sys.stderr)
