INTERFACE Coins;
END Coins.
