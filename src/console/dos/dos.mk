# The DOS build: KRELO.COM from the unchanged core and the DOS backend, with g++ in its
# 16-bit mode, freestanding; no C or C++ runtime and no libgcc. Kept apart from the CMake
# build so that the host build never needs -m16. Also the DOS helpers of the tests.
#   make -f src/console/dos/dos.mk OUT=build/dos

ROOT := $(abspath $(dir $(lastword $(MAKEFILE_LIST)))../../..)
OUT ?= $(ROOT)/build/dos
CXX ?= g++
OBJCOPY ?= objcopy

# -freg-struct-return: small records (the time of day, a second field) come back in
# registers, which the count step feels; no code outside this build calls or is called.
DOS_FLAGS := -m16 -march=i386 -ffreestanding -fno-pic -fno-pie -fno-stack-protector \
    -fno-asynchronous-unwind-tables -fno-unwind-tables -mpreferred-stack-boundary=2 \
    -ffunction-sections -fdata-sections -freg-struct-return
CXXFLAGS_DOS := -std=c++20 -Os $(DOS_FLAGS) -fno-exceptions -fno-rtti -fno-threadsafe-statics \
    -fno-use-cxa-atexit -Wall -Wextra -Wpedantic $(if $(WERROR),-Werror,) -I$(ROOT)/src
ASFLAGS_DOS := -m16 -march=i386
LDFLAGS_DOS := -m16 -nostdlib -static -no-pie -Wl,--gc-sections -Wl,--build-id=none -Wl,--no-warn-rwx-segments

# The core that a run uses; key decoding and code page 437 serve other backends only.
CORE_SOURCES := $(addprefix $(ROOT)/src/measure/,duration_argument.cpp fatal_error.cpp \
    nearest_double.cpp number_reader.cpp program.cpp second_sampler.cpp) \
    $(addprefix $(ROOT)/src/console/,console_printer.cpp number_form.cpp)
BACKEND_SOURCES := $(addprefix $(ROOT)/src/console/dos/,break_handling.cpp display.cpp \
    keyboard.cpp machine.cpp runtime.cpp start.cpp streams.cpp)
BACKEND_ASM := $(ROOT)/src/console/dos/start.S $(ROOT)/src/console/dos/machine.S

obj = $(patsubst $(ROOT)/%,$(OUT)/obj/%.o,$(1))
KRELO_OBJECTS := $(call obj,$(CORE_SOURCES) $(BACKEND_SOURCES) $(BACKEND_ASM))

.PHONY: all
all: $(OUT)/KRELO.COM $(OUT)/SCRDUMP.COM $(OUT)/STUFFKEY.COM $(OUT)/SETMODE.COM \
    $(OUT)/KEYLEFT.COM $(OUT)/BRKSTATE.COM $(OUT)/ARGTAB.COM $(OUT)/KRELOSTP.COM \
    $(OUT)/MINLOOP.COM

# The flags above are part of every object (an ABI flag among them).
$(OUT)/obj/%.cpp.o: $(ROOT)/%.cpp $(ROOT)/src/console/dos/dos.mk
	@mkdir -p $(dir $@)
	$(CXX) $(CXXFLAGS_DOS) -MMD -MP -c $< -o $@

$(OUT)/obj/%.S.o: $(ROOT)/%.S $(ROOT)/src/console/dos/dos.mk
	@mkdir -p $(dir $@)
	$(CXX) $(ASFLAGS_DOS) -c $< -o $@

$(OUT)/KRELO.elf: $(KRELO_OBJECTS) $(ROOT)/src/console/dos/com.ld
	$(CXX) $(LDFLAGS_DOS) -T $(ROOT)/src/console/dos/com.ld -Wl,-Map=$(OUT)/KRELO.map \
	    $(KRELO_OBJECTS) -o $@

# The argument reading of KRELO.COM on its own, built the same way, with the same start.
ARGTAB_OBJECTS := $(call obj,$(ROOT)/tests/dos/argtab.cpp $(ROOT)/src/console/dos/runtime.cpp \
    $(addprefix $(ROOT)/src/measure/,number_reader.cpp nearest_double.cpp) $(BACKEND_ASM))

$(OUT)/ARGTAB.elf: $(ARGTAB_OBJECTS) $(ROOT)/src/console/dos/com.ld
	$(CXX) $(LDFLAGS_DOS) -T $(ROOT)/src/console/dos/com.ld $(ARGTAB_OBJECTS) -o $@

$(OUT)/ARGTAB.COM: $(OUT)/ARGTAB.elf
	$(OBJCOPY) -O binary $< $@

# KRELO.COM's objects with a stepping time of day (tests/dos/step_clock.cpp) around the
# clock's one definition, which it wraps: the same program on a clock the tests control.
KRELOSTP_OBJECTS := $(KRELO_OBJECTS) $(call obj,$(ROOT)/tests/dos/step_clock.cpp)

$(OUT)/KRELOSTP.elf: $(KRELOSTP_OBJECTS) $(ROOT)/src/console/dos/com.ld
	$(CXX) $(LDFLAGS_DOS) -Wl,--wrap=_ZN5krelo8platform9timeOfDayEv \
	    -T $(ROOT)/src/console/dos/com.ld $(KRELOSTP_OBJECTS) -o $@

$(OUT)/KRELOSTP.COM: $(OUT)/KRELOSTP.elf
	$(OBJCOPY) -O binary $< $@

# The helpers are a few instructions each: their own entry, no runtime.
$(OUT)/%.elf: $(OUT)/obj/tests/dos/%.S.o $(ROOT)/tests/dos/helper.ld
	$(CXX) $(LDFLAGS_DOS) -T $(ROOT)/tests/dos/helper.ld $< -o $@

$(OUT)/KRELO.COM: $(OUT)/KRELO.elf
	$(OBJCOPY) -O binary $< $@
	@top=$$(nm $< | awk '$$3 == "stackTop" { print $$1 }'); \
	    echo "KRELO.COM: $$(stat -c %s $@) bytes; with data and stack $$((0x$$top)) of the" \
	        "65536 bytes of its segment"

$(OUT)/SCRDUMP.COM: $(OUT)/scrdump.elf
	$(OBJCOPY) -O binary $< $@

$(OUT)/STUFFKEY.COM: $(OUT)/stuffkey.elf
	$(OBJCOPY) -O binary $< $@

$(OUT)/SETMODE.COM: $(OUT)/setmode.elf
	$(OBJCOPY) -O binary $< $@

$(OUT)/KEYLEFT.COM: $(OUT)/keyleft.elf
	$(OBJCOPY) -O binary $< $@

$(OUT)/BRKSTATE.COM: $(OUT)/brkstate.elf
	$(OBJCOPY) -O binary $< $@

# The yardstick of bench/dos_ratio.sh: the unit of work in a loop of its own.
$(OUT)/minloop.elf: $(OUT)/obj/bench/dos/minloop.S.o $(ROOT)/tests/dos/helper.ld
	$(CXX) $(LDFLAGS_DOS) -T $(ROOT)/tests/dos/helper.ld $< -o $@

$(OUT)/MINLOOP.COM: $(OUT)/minloop.elf
	$(OBJCOPY) -O binary $< $@

.SECONDARY:
-include $(KRELOSTP_OBJECTS:.o=.d) $(ARGTAB_OBJECTS:.o=.d)
