// A program that does nothing, linked as harkwell-hook is: the floor under the
// hook's start-up in bench/hook_latency.sh.
int main() { return 0; }
