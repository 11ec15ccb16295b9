/* A program whose only use is its file, carried by the resource tests. */
int main(void) { return 0; }
