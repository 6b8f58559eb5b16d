INTERFACE K;

TYPE Color = {Red, Green};

END K.
