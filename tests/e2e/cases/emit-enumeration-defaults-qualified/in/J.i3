INTERFACE J;
TYPE Color = {Red, Green}; Colors = SET OF Color;
END J.
