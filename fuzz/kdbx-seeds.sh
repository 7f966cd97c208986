#!/usr/bin/env bash
# Makes the seeds of the kdbx fuzz target in fuzz/corpus/kdbx/ (see fuzz/kdbx.cpp
# for the first byte, which picks the part): a small KDBX 4 database written by
# keepassxc-cli under a key derivation cheap enough for every run (password
# "fuzz"), a KDBX 3.1 header, and each inner part on its own.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps
out=fuzz/corpus/kdbx
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

/usr/bin/python3 - "$work/cheap.kdbx" <<'PY'
import sys
from pykeepass import create_database
kp = create_database(sys.argv[1], password='fuzz')
h = kp.kdbx.header.value.dynamic_header
p = h.kdf_parameters.data.dict
p['M'].value = 64 * 1024
p['I'].value = 1
p['P'].value = 1
del kp.kdbx.header.data
kp.kdbx.body.transformed_key = None
kp.save()
PY
printf 'fuzz\n' | keepassxc-cli mkdir -q "$work/cheap.kdbx" 銀行
printf 'fuzz\nold\n' | keepassxc-cli add -q -u taro --url https://example.jp -p "$work/cheap.kdbx" 銀行/三井
printf 'fuzz\np@ss\n' | keepassxc-cli edit -q -p "$work/cheap.kdbx" 銀行/三井
printf 'fuzz\nfuzz\n' | keepassxc-cli db-create -q -p -t 100 "$work/v3.kdbx"

{ printf '\0'; cat "$work/cheap.kdbx"; } >"$out/whole-argon2d"
{ printf '\0'; cat "$work/v3.kdbx"; } >"$out/header-kdbx3"

/usr/bin/python3 - "$out" <<'PY'
import hashlib, hmac, struct, sys
out = sys.argv[1]
def u32(v): return struct.pack('<I', v)
def u64(v): return struct.pack('<Q', v)
# HMAC blocks under the all-zero base key.
base = bytes(64)
blocks = b''
for i, data in enumerate([b'first block', b'second', b'']):
    key = hashlib.sha512(u64(i) + base).digest()
    blocks += hmac.new(key, u64(i) + u32(len(data)) + data, hashlib.sha256).digest() + u32(len(data)) + data
open(out + '/hmac-blocks', 'wb').write(b'\x01' + blocks)
hashed = b''
for i, data in enumerate([b'<KeePassFile/>', b'']):
    digest = hashlib.sha256(data).digest() if data else bytes(32)
    hashed += u32(i) + digest + u32(len(data)) + data
open(out + '/hashed-blocks', 'wb').write(b'\x02' + hashed)
inner = b'\x01' + u32(4) + u32(3) + b'\x02' + u32(64) + bytes(range(64)) + b'\x03' + u32(3) + b'\x01ab' + b'\x00' + u32(0)
open(out + '/inner-header', 'wb').write(b'\x03' + inner + b'<KeePassFile/>')
xml = '''<?xml version="1.0" encoding="UTF-8"?>
<KeePassFile><Meta><RecycleBinEnabled>True</RecycleBinEnabled><RecycleBinUUID>AAAAAAAAAAAAAAAAAAAAAQ==</RecycleBinUUID>
<Binaries><Binary ID="0" Protected="True">AAEC</Binary></Binaries></Meta>
<Root><Group><UUID>AAAAAAAAAAAAAAAAAAAAAA==</UUID><Name>Passwords</Name>
<Entry><String><Key>Title</Key><Value>銀行</Value></String><String><Key>Password</Key><Value Protected="True">3q2+7w==</Value></String>
<History><Entry><String><Key>Password</Key><Value Protected="True">AAAA</Value></String></Entry></History></Entry>
<Group><Name>Web</Name><Entry><String><Key>UserName</Key><Value>u</Value></String><String><Key>Notes</Key><Value>a
b</Value></String></Entry></Group>
<Group><UUID>AAAAAAAAAAAAAAAAAAAAAQ==</UUID><Name>Recycle Bin</Name><Entry><String><Key>Title</Key><Value>gone</Value></String></Entry></Group>
</Group></Root></KeePassFile>
'''
open(out + '/xml', 'wb').write(b'\x04' + xml.encode())
PY
ls -l "$out"
