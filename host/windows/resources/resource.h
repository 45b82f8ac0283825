// Resource identifiers shared by the program and its resource script.
#ifndef QUIBORA_HOST_RESOURCE_H
#define QUIBORA_HOST_RESOURCE_H

#define IDI_APP_ICON 101

#endif // QUIBORA_HOST_RESOURCE_H
