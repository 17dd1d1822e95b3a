// Shared pieces of the fuzz entry points: fatal data errors turned into an
// exception that the entry point catches (a refused file is a normal
// outcome), archives written to a scratch directory of this process, and the
// scene tables put back between inputs.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/lib/Pak.h"
#include "tools/lib/SceneFiles.h"

namespace fuzz {

struct FatalExit {
    int code;
};

// Runs f with FatalError throwing FatalExit; true when f returned normally.
template <class F>
bool Guarded(F f);

void InstallFatalHook();
void RemoveFatalHook();

template <class F>
bool Guarded(F f) {
    InstallFatalHook();
    bool ok = true;
    try {
        f();
    } catch (const FatalExit&) {
        ok = false;
    }
    RemoveFatalHook();
    return ok;
}

// A path in this process's scratch directory (created on first use).
std::string ScratchPath(const std::string& name);
// The bytes written to ScratchPath(name); the path.
std::string WriteScratch(const std::string& name, const uint8_t* data, size_t size);
std::string WriteScratch(const std::string& name, const std::vector<uint8_t>& bytes);
// The members as an archive in the scratch directory, opened; the slot or a
// negative code.
int32_t OpenArchive(const std::string& name, const std::vector<nbtools::PakMember>& members);

std::vector<uint8_t> Bytes(const uint8_t* data, size_t size);

// The small pictures every scene seed may name: A.BM and B.BM (16-bit),
// A.PBM and B.PBM (palette), F1.PBM (a frame), plus the description
// SC001.CCG that the companion-file targets load first (elements A.BM and
// A.PBM).
const std::vector<nbtools::PakMember>& ScenePictures();
nbtools::CcgScene SceneDescription();
nbtools::PakMember SceneDescriptionMember();  // SceneDescription() as SC001.CCG

// The names of the resource members that read() asks for, in its order (read
// against an empty resource archive; the files are closed again).
std::vector<std::string> ResourceNames(void (*read)());

// A scene file target: text is the plain file (scrambled into the member
// `member`), loaded by load() from scenePak (or globalPak when global); the
// description SC001.CCG is loaded first when withElements. The scene sound
// DOOR.SND is known, for the cues of the seeds.
void RunSceneFile(const uint8_t* data, size_t size, const char* member, void (*load)(), bool withElements,
                  bool global = false);

// An AVX film without its sound prefix's body: the 4-byte header, the
// prefix's 24-byte sound header, then the blocks. ExpandAvx puts a silent
// body back (an input shorter than the two headers stays as it is).
std::vector<uint8_t> CompactAvx(const std::vector<uint8_t>& film);
std::vector<uint8_t> ExpandAvx(const uint8_t* data, size_t size);

// A 1024 x 480 draw surface the drawing routines may use.
void UseDrawSurface();

}  // namespace fuzz
