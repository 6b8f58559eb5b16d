INTERFACE J;

TYPE Color = {Red, Green};

END J.
