(* The wire layout of a packet header, packed to the bit. *)
INTERFACE Packet;

IMPORT Word;

CONST
  WordBits = BITSIZE(Word.T);
  AddrBits = BITSIZE(ADDRESS);
  RefBytes = BYTESIZE(REFANY);
  HalfWord = WordBits DIV 2;

TYPE
  Kind = {Data, Ack, Nak, Ping, Close};
  Flags = SET OF [0 .. 7];
  Header = RECORD
    version: BITS 4 FOR [0 .. 15];
    kind: BITS 3 FOR Kind;
    urgent: BITS 1 FOR BOOLEAN;
    flags: BITS 8 FOR Flags;
    length: BITS HalfWord FOR [0 .. 16_FFFF];
    seq: BITS WordBits FOR Word.T;
  END;
  Tag = BITS 2 * 4 FOR CHAR;
  Checksum = BITS BITSIZE(Word.T) - HalfWord FOR [0 .. 65535];
  Trailer = RECORD
    sum: Checksum;
    pad: BITS 8 FOR [0 .. 0] := 0;
    tag: Tag := 'x';
  END;
  Frame = RECORD
    head: Header;
    body: REF ARRAY OF BITS 8 FOR [0 .. 255];
    tail: Trailer;
  END;
  Addr = BITS AddrBits FOR REFANY;
  Slots = ARRAY [0 .. 3] OF BITS 16 FOR [-32768 .. 32767];

CONST
  HeaderBits = 4 + 3 + 1 + 8 + HalfWord + WordBits;
  KindBits = BITSIZE(Kind);
  MaxLength = LAST([0 .. 16_FFFF]);

PROCEDURE Encode(READONLY h: Header; VAR buf: ARRAY OF BITS 8 FOR [0 .. 255]): CARDINAL;
PROCEDURE Decode(READONLY buf: ARRAY OF CHAR; VAR h: Header): BOOLEAN;

END Packet.
