INTERFACE Sets;

TYPE Small = SET OF [0 .. 7];

END Sets.
