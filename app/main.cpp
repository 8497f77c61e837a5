// Placeholder until the real terminal is wired in.
int main() { return 0; }
