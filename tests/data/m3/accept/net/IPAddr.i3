INTERFACE IPAddr;

TYPE
  Octet = BITS 8 FOR [0 .. 255];
  T = RECORD a: ARRAY [0 .. 3] OF Octet END;
  Port = [0 .. 16_FFFF];
  EndPoint = RECORD addr: T; port: Port END;
  Family = {Inet4, Inet6, Local};

CONST
  Any = T{ARRAY [0 .. 3] OF Octet{0, ..}};
  Loopback = T{ARRAY [0 .. 3] OF Octet{127, 0, 0, 1}};
  Broadcast = T{ARRAY [0 .. 3] OF Octet{255, ..}};
  NullPort: Port = 0;
  LastPort = LAST(Port);
  AnyEndPoint = EndPoint{addr := Any, port := NullPort};

PROCEDURE Parse(txt: TEXT; VAR addr: T): BOOLEAN;
PROCEDURE Format(READONLY addr: T): TEXT;

END IPAddr.
