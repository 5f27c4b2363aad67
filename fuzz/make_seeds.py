#!/usr/bin/env python3
# Writes the seed inputs of fuzz/corpus/: a small database of three
# generations (indiv2.dat, marr2.dat, name2.dat) with its index, in the
# input form of each target. Run from fuzz/:  python3 make_seeds.py corpus
import struct, os, sys
SEP=b"%%FILE%%"
root=sys.argv[1]
def w16(v): return struct.pack('<H', v & 0xffff)
def name_rec(lower, text, higher):
    t=text.encode().ljust(17,b' ')
    return w16(lower)+t+w16(higher)
def indiv(sur, g1, g2, sex, birth=b'\0'*4, place=(0,0,0,0), own=0, parents=0, death=b'\0'*4):
    r=bytearray(92)
    r[0:2]=w16(sur); r[2:4]=w16(g1); r[4:6]=w16(g2)
    r[10]=ord(sex)
    r[11:15]=birth
    for i,p in enumerate(place): r[15+2*i:17+2*i]=w16(p)
    r[35:39]=death
    r[76:78]=w16(own); r[78:80]=w16(parents)
    return bytes(r)
def fam(h,w,date=b'\0'*4,place=(0,0,0,0)):
    r=bytearray(28); r[0:2]=w16(h); r[2:4]=w16(w); r[6:10]=date
    for i,p in enumerate(place): r[10+2*i:12+2*i]=w16(p)
    return bytes(r)
B1750=bytes.fromhex('6D661600'); B1874=bytes.fromhex('7525A000')
# names: link 2 JOHN, 3 MARY, 4 SMITH, 5 London, 6 Anna
names = b''.join([
  b'\0' + b' 6'.ljust(20,b' '),          # record 1 header (link 0)
  name_rec(3, 'ROOT', 4),                  # record 2 root (link 1)
  name_rec(0, 'John', 5),                  # link 2
  name_rec(2, 'Mary', 0),                  # link 3
  name_rec(0, 'SMITH', 0),                 # link 4
  name_rec(6, 'London', 0),                # link 5
  name_rec(0, 'Anna', 0),                  # link 6
])
hdr = b'\0' + b'5'.ljust(10,b' ') + b'\0'*81
people = b''.join([hdr,
  indiv(4,2,0,'M',B1750,(5,0,0,0),own=0,parents=1),   # 1 base, child of fam 1
  indiv(4,2,6,'M',B1874,(5,5,0,0),own=1,parents=2),   # 2 father
  indiv(4,3,0,'F',b'\0'*4,(0,0,0,0),own=1,parents=0,death=B1874),  # 3 mother
  indiv(4,6,0,'M',own=2),                             # 4 grandfather
  indiv(4,3,2,'F',own=2),                             # 5 grandmother
])
fams = b'\0'*28 + fam(2,3,B1750,(5,0,0,0)) + fam(4,5)
def idx(*recs): return b''.join(struct.pack('<dHH',a,r,f) for a,r,f in recs)
index = idx((1,1,0),(2,2,1),(3,3,1),(4,4,2),(5,5,2))
def put(target, name, data):
    d=os.path.join(root,target); os.makedirs(d,exist_ok=True)
    open(os.path.join(d,name),'wb').write(data)
db=people+SEP+fams+SEP+names
put('paf_records','three_generations',db)
put('gedcom_export','three_generations',db)
put('names','three_generations',w16(0)+w16(2)+w16(4)+w16(5)+w16(6)+w16(7)+w16(40000)+SEP+names)
put('names','smith_filler',b'SMITH\x00   \xc8'+SEP+names)
for n,h in [('exact','6D661600'),('dual','6D600101'),('before','7525A000'),('month_only','6D630200'),('zero','00000000'),('year_2010','7DA00200')]:
    put('dates',n,bytes.fromhex(h))
for n,t in [('whole',b'1234'),('prefix',b' 12abc'),('huge',b'1e308'),('negative',b'-5'),('fraction',b'2.5'),('letters',b'abc')]:
    put('numbers',n,t)
put('index_reader','three_generations',index)
put('session','reuse_index',b'\x01'+db+SEP+index)
put('session','build_index',b'\x00'+db)
put('session','build_over_index',b'\x00'+db+SEP+index)
# A name tree whose links form a cycle.
cycle = b''.join([b'\0' + b' 3'.ljust(20,b' '), name_rec(2,'ROOT',2), name_rec(3,'Mary',3), name_rec(2,'John',2)])
for k in ['SMITH','ANNA','LONDON','NAME','ZZZ']:
    put('name_tree', k.lower(), k.encode()+SEP+names)
put('name_tree', 'cycle', b'ANNA'+SEP+cycle)
# Sessions on damaged databases: an index out of order with a NaN, an
# infinite number and a trailing part; a pedigree loop; no family or name
# file.
nan, inf = float('nan'), float('inf')
odd_index = idx((1,1,0),(3,3,1),(2,2,1),(nan,4,2),(inf,5,2)) + b'stray'
put('session','reuse_odd_index',b'\x01'+db+SEP+odd_index)
loop_people = hdr + indiv(4,2,0,'M',B1750,(5,0,0,0),own=1,parents=1)
loop_fams = b'\0'*28 + fam(1,0,B1750,(5,0,0,0))
put('session','build_pedigree_loop',b'\x00'+loop_people+SEP+loop_fams+SEP+names)
put('session','build_without_family_file',b'\x00'+people)
put('session','reuse_index_printer_off_line',b'\x03'+db+SEP+index)
# Doubles as an index stores them: NaN, infinities, negative zero, the
# largest, a denormal, 2 to the power 63.
for n, v in [('double_nan', nan), ('double_inf', inf), ('double_minus_inf', -inf), ('double_minus_zero', -0.0),
             ('double_largest', 1.7976931348623157e308), ('double_denormal', 5e-324), ('double_two_to_63', 2.0**63)]:
    put('numbers', n, struct.pack('<d', v))
# Printer streams of trevol-print: the set-up of each chart and printer
# with a few lines, a page break and accented letters; a stream with
# sequences it does not know, binary data and a sequence cut off.
ESC = b'\x1b'
lines = b'\r\n\r\n' + b' ' * 30 + b'TITLE M\x81ller\r\n\r\n' + b'+' * 31 + b' Generation  1   ' + b'+' * 36 + b'\r\n'
page_break = b'\x0c\r\n\r\n' + b' ' * 60 + b'Page  2 \r\n\r\n'
setups = {
    'dot_descendant': ESC + b'M' + ESC + b'2' + ESC + b'l\x0a',
    'dot_ahnentafel': ESC + b'M' + ESC + b'l\x0a' + ESC + b'3\x18',
    'laser_descendant': ESC + b'E' + ESC + b'&l0E' + ESC + b'(s0p12h0s0b499T' + ESC + b'&a5L' + ESC + b'&l6D',
    'laser_ahnentafel': ESC + b'E' + ESC + b'(s0p13h0s0b499T' + ESC + b'&l8D' + ESC + b'&a10L' + ESC + b'&l0E',
}
for choice, (n, setup) in enumerate(setups.items()):
    put('print_stream', n, bytes([choice * 5]) + setup + lines + page_break + b'x' * 130 + b'\r\n\x0c\r\n')
put('print_stream', 'unknown_and_cut_off',
    b'\x07' + ESC + b'z' + ESC + b'&k2Gab' + ESC + b'*b4Wdata\x07\r\n' + ESC + b'(s1q12H\xc9\xcd\xbb' + ESC + b'(s0p')
# trevol-chart: the arguments, one a line, before the database.
def chart_args(*words): return '\n'.join(words).encode() + SEP
put('chart_command', 'ahnentafel_reuse_index',
    chart_args('ahnentafel', '--base', '1', '--file', 'x', '--list', 'text', 'x', '--print-rins') + db + SEP + index)
put('chart_command', 'ahnentafel_build_dot',
    chart_args('ahnentafel', '--base', '1', '--generations', '3', '--printer', 'dot', '--printer-to', 'x') + db)
put('chart_command', 'descendant_all_focus',
    chart_args('descendant', '--ancestor', '4', '--descendant', '1', '--all', '--list', 'focus', 'x', '--utf8',
               '--file', 'x') + db + SEP + index)
put('chart_command', 'collapse_csv', chart_args('collapse', '--base', '1', '--csv', '--top', '3') + db + SEP + index)
put('chart_command', 'bad_argument', chart_args('ahnentafel', '--base', '0') + db)
