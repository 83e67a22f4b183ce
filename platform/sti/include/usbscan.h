// The USB scanner kernel driver's control codes and records, as a still-image driver sends them
// to the device port it opened.
#pragma once

#include <windows.h>

#define IOCTL_CANCEL_IO 0x80002004
#define IOCTL_WAIT_ON_DEVICE_EVENT 0x80002008
#define IOCTL_GET_PIPE_CONFIGURATION 0x80002028
#define IOCTL_SET_TIMEOUT 0x8000202C

#define MAX_NUM_PIPES 8

typedef enum _RAW_PIPE_TYPE {
    USBSCAN_PIPE_CONTROL = 0,
    USBSCAN_PIPE_ISOCHRONOUS = 1,
    USBSCAN_PIPE_BULK = 2,
    USBSCAN_PIPE_INTERRUPT = 3,
} RAW_PIPE_TYPE;

// Which pipes IOCTL_CANCEL_IO ends: the event (interrupt) pipe is 0.
typedef enum _PIPE_TYPE {
    EVENT_PIPE = 0,
    READ_DATA_PIPE = 1,
    WRITE_DATA_PIPE = 2,
    ALL_PIPE = 3,
} PIPE_TYPE;

#pragma pack(push, 4)
typedef struct _USBSCAN_PIPE_INFORMATION {
    USHORT MaximumPacketSize;
    UCHAR EndpointAddress;
    UCHAR InterfaceNumber;
    RAW_PIPE_TYPE PipeType;
} USBSCAN_PIPE_INFORMATION, *PUSBSCAN_PIPE_INFORMATION;

typedef struct _USBSCAN_PIPE_CONFIGURATION {
    ULONG NumberOfPipes;
    USBSCAN_PIPE_INFORMATION PipeInfo[MAX_NUM_PIPES];
} USBSCAN_PIPE_CONFIGURATION, *PUSBSCAN_PIPE_CONFIGURATION;

typedef struct _USBSCAN_TIMEOUT {
    ULONG TimeoutRead;
    ULONG TimeoutWrite;
    ULONG TimeoutEvent;
} USBSCAN_TIMEOUT, *PUSBSCAN_TIMEOUT;
#pragma pack(pop)

static_assert(sizeof(USBSCAN_PIPE_INFORMATION) == 8);
static_assert(sizeof(USBSCAN_PIPE_CONFIGURATION) == 68);
static_assert(sizeof(USBSCAN_TIMEOUT) == 12);
