// The drawing primitives as nothing, for a target that fuzzes names, the
// disk and the files a command writes, not pixels: fuzz_save links with
// --wrap for each, so the file dialog runs its lists, hits and names
// without painting them. The screen saves and restores still copy the
// planes, as they are file traffic.
extern "C" {
void __wrap__ZN3lmr12RaisedButtonERNS_5StateEiiii() {}
void __wrap__ZN3lmr4FillERNS_5StateEiiiii() {}
void __wrap__ZN3lmr5HLineERNS_5StateEiiii() {}
void __wrap__ZN3lmr5VLineERNS_5StateEiiii() {}
void __wrap__ZN3lmr7OutlineERNS_5StateEiiiii() {}
void __wrap__ZN3lmr8DrawIconERNS_5StateEiiRKSt5arrayIhLm8EE() {}
void __wrap__ZN3lmr10DrawStringERNS_5StateEiiPKci() {}
void __wrap__ZN3lmr12DrawTextListERNS_5StateERKNS_8TextListE() {}
void __wrap__ZN3lmr8DrawCharERNS_5StateEiihi() {}
}
