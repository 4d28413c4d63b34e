// SPDX-License-Identifier: MIT
// Sound Blaster voice output: the voice driver CT-VOICE.DRV, loaded from disk and called through
// its one far entry point, and voice files in the published VOC format held in far memory.
#pragma once

#include <cstdint>

#include "host/host.h"

// The voice status word: the driver keeps it non-zero while a voice plays and sets it to 0 when
// the voice has ended. The driver writes it from its own interrupt side.
typedef host::DriverWord status_type;
// Far address of a voice buffer: a voice file's image, header in bytes 0 to 25, data blocks from 26.
typedef unsigned char* sbvoc_type;

extern unsigned char*
    voice_drv;  // the loaded driver image, on a 16-byte boundary; null until loaded
extern status_type voice_stat;

// Driver functions 0 to 12.
int get_vers(void);
void set_base_io(unsigned value);
void set_interrupt_num(unsigned value);
int init_drv(void);  // 0: driver and card ready
void set_speaker(unsigned value);
void set_status(status_type* status);
void play_snd(sbvoc_type buffer);  // starts the voice and returns at once
void record_snd(sbvoc_type buffer, uint32_t length, unsigned value);
void stop_snd(void);
void uninstall_drv(void);  // function 9, then the image's memory is released
int pause_snd(void);
int cont_snd(void);
int brk_repeat(unsigned value);

// 0 loaded, 1 not enough memory, 2 driver file not found, not openable or not readable.
int load_drv(void);
// The first paragraph (16-byte) boundary at or after `block`: where load_drv puts the image.
unsigned char* align_drv(void* block);

// 0 loaded, 1 opening or reading the file failed, 2 not enough memory.
int load_snd(const char* name, sbvoc_type* buffer);
// 0 allocated (size + 26 bytes), 1 not enough memory.
int alloc_snd(sbvoc_type* buffer, uint32_t size);
// 0 saved, 1 creating the file failed, 2 a write failed.
int save_snd(const char* name, sbvoc_type buffer);
void unload_snd(sbvoc_type buffer);

// The voice cues: play a buffer and return when the voice has ended. play_cue tests the status
// word and pauses 10 ms between tests; play_cue_spin tests it over and over without pausing and
// pauses 10 ms once it reads 0 (the win fanfare).
void play_cue(sbvoc_type buffer);
void play_cue_spin(sbvoc_type buffer);
